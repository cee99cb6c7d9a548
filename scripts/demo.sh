#!/usr/bin/env bash
# Sets up and starts Quarvel on demo data, as root on a fresh Debian 12:
#  - installs the packages and builds the program and the demo-data tool (skip the install
#    with QUARVEL_SKIP_INSTALL=1);
#  - makes demo/ with the program, an ERP database opened by Firebird's embedded engine,
#    quarvel.ini pointing at it and quarvel.conf with the credentials;
#  - starts a MariaDB server on 127.0.0.1:${QUARVEL_DEMO_MYSQL_PORT:-33307} in demo/mariadb
#    that holds the cloud table `tributos`, filled for the demo reseller;
#  - runs the program (under Xvfb when there is no display) and stops the server when it ends.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUARVEL_BUILD_DIR:-$root/build}"
demo="${QUARVEL_DEMO_DIR:-$root/demo}"
port="${QUARVEL_DEMO_MYSQL_PORT:-33307}"
products="${QUARVEL_DEMO_PRODUCTS:-2000}"

if [ "${QUARVEL_SKIP_INSTALL:-0}" != 1 ]; then bash "$root/scripts/install-packages.sh"; fi
"$root/scripts/build.sh" quarvel quarvel-demodata

mkdir -p "$demo"
install -m 755 "$build/src/app/quarvel" "$demo/quarvel"
mkdir -p "$demo/rels"
cp "$root"/rels/*.fr3 "$demo/rels/"

export QUARVEL_CLOUD_PASSWORD="${QUARVEL_CLOUD_PASSWORD:-quarvel}"
bash "$root/scripts/mariadb.sh" start "$demo/mariadb" "$port"
trap 'bash "$root/scripts/mariadb.sh" stop "$demo/mariadb"' EXIT

umask 077
cat > "$demo/quarvel.conf" <<CONF
[quarvel]
erp_usuario=SYSDBA
erp_senha=masterkey
nuvem_servidor=127.0.0.1
nuvem_porta=$port
nuvem_banco=quarvel
nuvem_usuario=quarvel
nuvem_senha=$QUARVEL_CLOUD_PASSWORD
CONF
umask 022

if [ ! -f "$demo/erp.fdb" ]; then
    "$build/tools/quarvel-demodata" -d "$demo/erp.fdb" --products "$products" \
        --purchases 200 --sales 5000 --seed 1 --schema "$root/db/erp" \
        --cloud --cloud-host 127.0.0.1 --cloud-port "$port" --cloud-database quarvel \
        --cloud-user quarvel --cloud-password "$QUARVEL_CLOUD_PASSWORD" \
        --reseller-cnpj 11222333000181
fi
if [ ! -f "$demo/quarvel.ini" ]; then
    printf '[FB]\nDatabase=%s\n[config]\nempresa=Mercado Demonstração\ncnpj=11222333000181\n' \
        "$demo/erp.fdb" > "$demo/quarvel.ini"
fi

cd "$demo"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
    ./quarvel "$@"
else
    echo "No display: starting under Xvfb (set QT_QPA_PLATFORM=offscreen to run without one)."
    xvfb-run -a ./quarvel "$@"
fi
