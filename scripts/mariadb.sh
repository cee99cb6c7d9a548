#!/usr/bin/env bash
# A private MariaDB server for tests and the demo, without systemd.
#
#   scripts/mariadb.sh start DIR PORT   initialise DIR when it holds no data yet, start
#                                       mariadbd on 127.0.0.1:PORT (socket DIR/sock), wait
#                                       until it answers, create the database `quarvel`, the
#                                       user `quarvel`@127.0.0.1 and the table of db/nuvem.sql
#   scripts/mariadb.sh stop DIR         shut the server of DIR down and wait for its end
#
# Environment: QUARVEL_CLOUD_PASSWORD, the password of `quarvel` (default "quarvel").
# The user may also create and drop databases named quarvel_test_*, one per test.
# Both commands may run twice in a row; a running server is reused.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
nuvem_sql="$here/../db/nuvem.sql"

die() { echo "mariadb.sh: $*" >&2; exit 1; }

usage() {
    echo "uso: $0 start DIR PORTA | stop DIR" >&2
    exit 2
}

# The OS user that the server's unix_socket authentication lets in as an administrator.
admin_user() { if [ "$(id -u)" -eq 0 ]; then echo root; else id -un; fi; }

server_pid() {
    local pidfile="$1/mariadb.pid"
    [ -s "$pidfile" ] || return 1
    local pid
    pid="$(cat "$pidfile")"
    kill -0 "$pid" 2>/dev/null || return 1
    # A stale pid file may name an unrelated process that took the number over.
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = mariadbd ] || return 1
    echo "$pid"
}

admin() {
    local dir="$1"
    shift
    mariadb --no-defaults --socket="$dir/sock" --user="$(admin_user)" "$@"
}

answers() {
    mariadb-admin --no-defaults --socket="$1/sock" --user="$(admin_user)" \
        --connect-timeout=2 ping >/dev/null 2>&1
}

sql_text() { # quotes a value as an SQL text literal
    local v="${1//\\/\\\\}"
    printf "'%s'" "${v//\'/\'\'}"
}

start() {
    local dir="$1" port="$2"
    [[ "$port" =~ ^[0-9]+$ ]] || die "porta inválida: $port"
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    # A unix socket path is limited to 107 bytes.
    [ "${#dir}" -le 100 ] || die "caminho longo demais para o socket: $dir"

    if [ ! -d "$dir/mysql" ]; then
        # --force and --skip-name-resolve: the server only serves 127.0.0.1, so a machine whose
        # host name does not resolve (a fresh container) must not stop the set-up.
        mariadb-install-db --no-defaults --datadir="$dir" --user="$(admin_user)" \
            --auth-root-authentication-method=socket --skip-test-db --force --skip-name-resolve \
            >"$dir/install.log" 2>&1 || { cat "$dir/install.log" >&2; die "mariadb-install-db falhou"; }
    fi

    if ! server_pid "$dir" >/dev/null; then
        rm -f "$dir/sock" "$dir/mariadb.pid"
        # setsid: the server must outlive the shell (and the test) that started it.
        setsid mariadbd --no-defaults --datadir="$dir" --user="$(admin_user)" \
            --bind-address=127.0.0.1 --port="$port" --socket="$dir/sock" --skip-name-resolve \
            --pid-file="$dir/mariadb.pid" --log-error="$dir/mariadb.err" \
            --skip-log-bin --innodb-buffer-pool-size=64M --innodb-log-file-size=16M \
            --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
            </dev/null >/dev/null 2>&1 &
    fi

    local waited=0
    until answers "$dir"; do
        if [ "$waited" -ge 600 ]; then
            tail -n 30 "$dir/mariadb.err" >&2 || true
            die "o servidor não respondeu em 60 s"
        fi
        if [ "$waited" -ge 20 ] && ! server_pid "$dir" >/dev/null; then
            tail -n 30 "$dir/mariadb.err" >&2 || true
            die "o servidor terminou ao iniciar"
        fi
        sleep 0.1
        waited=$((waited + 1))
    done

    local password="${QUARVEL_CLOUD_PASSWORD-quarvel}"
    admin "$dir" <<SQL
CREATE DATABASE IF NOT EXISTS quarvel CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
CREATE USER IF NOT EXISTS 'quarvel'@'127.0.0.1' IDENTIFIED BY $(sql_text "$password");
ALTER USER 'quarvel'@'127.0.0.1' IDENTIFIED BY $(sql_text "$password");
GRANT ALL PRIVILEGES ON quarvel.* TO 'quarvel'@'127.0.0.1';
GRANT ALL PRIVILEGES ON \`quarvel\\_test\\_%\`.* TO 'quarvel'@'127.0.0.1';
FLUSH PRIVILEGES;
SQL
    admin "$dir" quarvel <"$nuvem_sql"
    echo "MariaDB em 127.0.0.1:$port (dados em $dir)"
}

stop() {
    local dir="$1" pid
    [ -d "$dir" ] || return 0
    dir="$(cd "$dir" && pwd)"
    pid="$(server_pid "$dir")" || return 0
    kill -TERM "$pid"
    local waited=0
    while kill -0 "$pid" 2>/dev/null; do
        [ "$waited" -lt 600 ] || die "o servidor não terminou em 60 s (pid $pid)"
        sleep 0.1
        waited=$((waited + 1))
    done
}

case "${1-}" in
start) [ $# -eq 3 ] || usage; start "$2" "$3" ;;
stop) [ $# -eq 2 ] || usage; stop "$2" ;;
*) usage ;;
esac
