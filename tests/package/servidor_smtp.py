#!/usr/bin/python3
"""SMTP server for the e-mail tests, on a loopback address, for as long as it runs.

Makes a self-signed certificate for its address with the openssl command line, listens with
STARTTLS (--modo starttls), TLS from the first byte (--modo implicito) or without TLS
(--modo semtls), requires a login, and writes each message it accepts to <pasta>/mensagem-N.json
with its envelope, its headers (the Date header as it came and as Python's email parser reads
it) and its parts. Every login attempt is appended to <pasta>/logins.txt. --limite-tamanho
refuses messages over that many bytes, --recusar-dados answers every message with the given
reply instead of accepting it. Prints its port on the first line of its output once it
listens.
"""
import argparse
import asyncio
import base64
import email
import email.policy
import email.utils
import json
import os
import ssl
import subprocess

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def certificado(pasta, endereco):
    chave = os.path.join(pasta, "chave.pem")
    arquivo_certificado = os.path.join(pasta, "certificado.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-days", "2", "-subj", f"/CN={endereco}",
         "-addext", f"subjectAltName=IP:{endereco}", "-keyout", chave,
         "-out", arquivo_certificado],
        check=True, capture_output=True)
    contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexto.load_cert_chain(arquivo_certificado, chave)
    return contexto


def data_lida(bruta):
    """The instant of a Date header as ISO 8601 with its offset; empty when it does not parse."""
    try:
        return email.utils.parsedate_to_datetime(bruta).isoformat()
    except (TypeError, ValueError):
        return ""


class Gravador:
    def __init__(self, pasta, recusa):
        self.pasta = pasta
        self.recusa = recusa
        self.numero = 0

    async def handle_DATA(self, servidor, sessao, envelope):
        if self.recusa:
            return self.recusa
        data = email.message_from_bytes(envelope.content).get("Date", "")
        mensagem = email.message_from_bytes(envelope.content, policy=email.policy.default)
        partes = []
        for parte in mensagem.walk():
            if parte.is_multipart():
                continue
            corpo = parte.get_payload(decode=True) or b""
            partes.append({
                "tipo": parte.get_content_type(),
                "charset": parte.get_content_charset() or "",
                "disposicao": parte.get_content_disposition() or "",
                "arquivo": parte.get_filename() or "",
                "id": parte.get("Content-ID", ""),
                "conteudo": base64.b64encode(corpo).decode(),
            })
        self.numero += 1
        registro = {
            "de": envelope.mail_from,
            "para": envelope.rcpt_tos,
            "login": sessao.auth_data.login.decode() if sessao.auth_data else "",
            "starttls": servidor._tls_protocol is not None,
            "tls": servidor._tls_protocol is not None
                   or servidor.transport.get_extra_info("ssl_object") is not None,
            "cabecalho_de": str(mensagem["From"]),
            "cabecalho_para": str(mensagem["To"]),
            "assunto": str(mensagem["Subject"]),
            "data": data,
            "data_iso": data_lida(data),
            "partes": partes,
        }
        caminho = os.path.join(self.pasta, f"mensagem-{self.numero}.json")
        with open(caminho + ".tmp", "w", encoding="utf-8") as f:
            json.dump(registro, f, ensure_ascii=False)
        os.replace(caminho + ".tmp", caminho)
        return "250 OK"


def autenticador(pasta, usuario, senha):
    def verificar(servidor, sessao, envelope, mecanismo, dados):
        if not isinstance(dados, LoginPassword):
            return AuthResult(success=False, handled=False)
        with open(os.path.join(pasta, "logins.txt"), "a", encoding="utf-8") as f:
            f.write(dados.login.decode(errors="replace") + "\n")
        ok = dados.login.decode() == usuario and dados.password.decode() == senha
        return AuthResult(success=ok, handled=False, auth_data=dados if ok else None)
    return verificar


async def principal(opcoes):
    contexto = certificado(opcoes.pasta, opcoes.endereco)
    gravador = Gravador(opcoes.pasta, opcoes.recusar_dados)
    verificar = autenticador(opcoes.pasta, opcoes.usuario, opcoes.senha)

    def fabrica():
        return SMTP(gravador,
                    tls_context=contexto if opcoes.modo == "starttls" else None,
                    require_starttls=opcoes.modo == "starttls",
                    auth_required=True,
                    auth_require_tls=opcoes.modo == "starttls",
                    authenticator=verificar,
                    data_size_limit=opcoes.limite_tamanho)

    servidor = await asyncio.get_running_loop().create_server(
        fabrica, opcoes.endereco, opcoes.porta,
        ssl=contexto if opcoes.modo == "implicito" else None)
    print(servidor.sockets[0].getsockname()[1], flush=True)
    async with servidor:
        await servidor.serve_forever()


if __name__ == "__main__":
    analisador = argparse.ArgumentParser()
    analisador.add_argument("--pasta", required=True)
    analisador.add_argument("--modo", choices=["starttls", "implicito", "semtls"],
                            default="starttls")
    analisador.add_argument("--endereco", default="127.0.0.1")
    analisador.add_argument("--porta", type=int, default=0)
    analisador.add_argument("--usuario", default="contador@loja.test")
    analisador.add_argument("--senha", default="s3nh@")
    analisador.add_argument("--limite-tamanho", type=int, default=33554432)
    analisador.add_argument("--recusar-dados", default="")
    asyncio.run(principal(analisador.parse_args()))
