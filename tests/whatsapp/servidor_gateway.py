#!/usr/bin/env python3
"""Loopback stand-in for the WhatsApp gateway (HTTPS) or the direct server (plain HTTP).

Listens on 127.0.0.1 on a free port and prints that port as its first line. Every request is
appended to FOLDER/pedidos.jsonl (method, path, headers in order, body as Base64) before the
answer goes out. The answer for a path comes from FOLDER/respostas.json, read at each request:
{"/message/sendMedia/inst": {"status": 401, "body": "..."}}, the path with its query as it came;
"bodyBase64" gives a binary body instead, "contentType" its type, "delay" seconds to wait after
recording the request. A path not listed gets 201 with a message key, as the gateway answers a
send. Stop it with SIGTERM.
"""
import argparse
import base64
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading
import time

RESPOSTA_PADRAO = {"status": 201,
                   "body": json.dumps({"key": {"remoteJid": "5511987654321@s.whatsapp.net",
                                               "fromMe": True, "id": "3EB0TESTE"},
                                       "status": "PENDING"})}


def criar_certificado(pasta, nomes):
    """Self-signed certificate for the given subjectAltName entries, made with openssl."""
    chave = os.path.join(pasta, "chave.pem")
    certificado = os.path.join(pasta, "certificado.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                    "-subj", "/CN=Quarvel teste", "-addext", "subjectAltName=" + nomes,
                    "-keyout", chave, "-out", certificado],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return certificado, chave


def principal():
    analisador = argparse.ArgumentParser()
    analisador.add_argument("--pasta", required=True)
    analisador.add_argument("--http", action="store_true", help="plain HTTP instead of HTTPS")
    analisador.add_argument("--nomes", default="IP:127.0.0.1,DNS:localhost",
                            help="subjectAltName entries of the certificate")
    analisador.add_argument("--tls-ate-1-2", action="store_true", help="refuse TLS 1.3")
    opcoes = analisador.parse_args()

    trava = threading.Lock()
    gravados = os.path.join(opcoes.pasta, "pedidos.jsonl")
    respostas = os.path.join(opcoes.pasta, "respostas.json")

    class Tratador(http.server.BaseHTTPRequestHandler):
        def _atender(self):
            # The path as it came: http.server folds a leading "//" that the client must keep.
            caminho = self.requestline.split(" ")[1]
            tamanho = int(self.headers.get("Content-Length") or 0)
            corpo = self.rfile.read(tamanho) if tamanho else b""
            with trava:
                # The table is read before the request shows in the record, so a test that
                # sees the request may change the answers for the next one.
                tabela = {}
                if os.path.exists(respostas):
                    with open(respostas, encoding="utf-8") as f:
                        tabela = json.load(f)
                with open(gravados, "a", encoding="utf-8") as f:
                    f.write(json.dumps({"method": self.command, "path": caminho,
                                        "headers": list(self.headers.items()),
                                        "body": base64.b64encode(corpo).decode()}) + "\n")
            resposta = tabela.get(caminho, RESPOSTA_PADRAO)
            if "bodyBase64" in resposta:
                dados = base64.b64decode(resposta["bodyBase64"])
            else:
                dados = resposta.get("body", "").encode("utf-8")
            time.sleep(resposta.get("delay", 0))
            self.send_response(resposta.get("status", 200))
            self.send_header("Content-Type", resposta.get("contentType", "application/json"))
            self.send_header("Content-Length", str(len(dados)))
            self.end_headers()
            self.wfile.write(dados)

        do_GET = do_POST = do_PUT = do_DELETE = _atender

        def log_message(self, *_):
            pass

    servidor = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Tratador)
    if not opcoes.http:
        certificado, chave = criar_certificado(opcoes.pasta, opcoes.nomes)
        contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        contexto.load_cert_chain(certificado, chave)
        if opcoes.tls_ate_1_2:
            contexto.maximum_version = ssl.TLSVersion.TLSv1_2
        servidor.socket = contexto.wrap_socket(servidor.socket, server_side=True)
    print(servidor.server_address[1], flush=True)
    servidor.serve_forever()


if __name__ == "__main__":
    sys.exit(principal())
