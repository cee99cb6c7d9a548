#pragma once

#include <QString>

// The stored form of the e-mail password: each UTF-16 unit XORed with the key's unit at the
// same position (the key repeated; the configuration's chave_senha, "315062948" in the shops'
// files), the result's UTF-8 bytes in Base64 with a CR LF after every 76 characters (also at
// the very end when the text ends there). It only keeps the password from being read at a
// glance in quarvel.ini; the shops' existing files use it, so its form stays. An empty key
// leaves the units as they are.
QString CriptografarNumero(const QString& texto, const QString& chave);

// The inverse; characters outside the Base64 alphabet (line breaks among them) are skipped and
// bytes that are not UTF-8 become U+FFFD, so any stored text gives some text, never an error.
QString DescriptografarNumero(const QString& guardado, const QString& chave);
