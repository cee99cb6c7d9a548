// Phone number formatting and the media type rules of the gateway client.
#include "ApiVaVodove.h"
#include "ErroAplicacao.h"
#include "ImpressaoQt.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct CasoTelefone {
    const char* codigoPais;
    const char* ddd;
    const char* entrada;
    const char* esperado;
};

void PrintTo(const CasoTelefone& c, std::ostream* saida) {
    *saida << c.codigoPais << "/" << c.ddd << " \"" << c.entrada << "\"";
}

class FormatPhoneNumberTest : public testing::TestWithParam<CasoTelefone> {};

TEST_P(FormatPhoneNumberTest, FormaDoGateway) {
    const CasoTelefone& c = GetParam();
    TApiVaVodove cliente;
    cliente.CodigoPais = QString::fromUtf8(c.codigoPais);
    cliente.DDDPadrao = QString::fromUtf8(c.ddd);
    EXPECT_EQ(cliente.FormatPhoneNumber(QString::fromUtf8(c.entrada)),
              QString::fromUtf8(c.esperado));
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, FormatPhoneNumberTest,
    testing::Values(
        // eight and nine digits take the default area code; above 35 a ninth digit goes
        CasoTelefone{"55", "99", "87654321", "559987654321"},
        CasoTelefone{"55", "99", "987654321", "559987654321"},
        CasoTelefone{"55", "99", "9 8765-4321", "559987654321"},
        CasoTelefone{"55", "11", "987654321", "5511987654321"},
        CasoTelefone{"55", "35", "987654321", "5535987654321"},
        CasoTelefone{"55", "36", "987654321", "553687654321"},
        CasoTelefone{"55", "35", "87654321", "553587654321"},
        CasoTelefone{"55", "xx", "987654321", "55xx987654321"}, // not a number counts as 0
        // ten digits: area codes below 35 get the mobile 9
        CasoTelefone{"55", "99", "1187654321", "5511987654321"},
        CasoTelefone{"55", "99", "3487654321", "5534987654321"},
        CasoTelefone{"55", "99", "3587654321", "553587654321"},
        CasoTelefone{"55", "99", "4187654321", "554187654321"},
        // eleven digits are taken as they are
        CasoTelefone{"55", "99", "11987654321", "5511987654321"},
        CasoTelefone{"55", "99", "(41) 98765-4321", "5541987654321"},
        CasoTelefone{"55", "99", "41 8765-43210", "5541876543210"},
        // twelve and thirteen: the typed country code is replaced
        CasoTelefone{"55", "99", "014187654321", "554187654321"},
        CasoTelefone{"55", "99", "551187654321", "5511987654321"},
        CasoTelefone{"55", "99", "991187654321", "5511987654321"},
        CasoTelefone{"55", "99", "+55 (11) 98765-4321", "5511987654321"},
        CasoTelefone{"55", "99", "0041987654321", "5541987654321"},
        CasoTelefone{"1", "99", "11987654321", "111987654321"},
        // other lengths: the digits alone
        CasoTelefone{"55", "99", "123", "123"}, CasoTelefone{"55", "99", "", ""},
        CasoTelefone{"55", "99", "1234567", "1234567"},
        CasoTelefone{"55", "99", "55 11 98765 43210", "55119876543210"},
        CasoTelefone{"55", "99", "abc", ""},
        // a group address passes unchanged
        CasoTelefone{"55", "99", "120363025246125244@g.us", "120363025246125244@g.us"},
        CasoTelefone{"55", "99", "grupo (1) @g.us x", "grupo (1) @g.us x"}));

TEST(SoNumeros, GuardaSoOsAlgarismosAscii) {
    EXPECT_EQ(TApiVaVodove::SoNumeros(u"+55 (11) 9.8765-4321"_s), u"5511987654321"_s);
    EXPECT_EQ(TApiVaVodove::SoNumeros(u"١٢٣ 4"_s), u"4"_s); // Arabic-Indic digits are not 0-9
    EXPECT_EQ(TApiVaVodove::SoNumeros(u""_s), u""_s);
}

struct CasoMidia {
    const char* caminho;
    const char* tipo;
    const char* mime;
};

void PrintTo(const CasoMidia& c, std::ostream* saida) {
    *saida << c.caminho;
}

class TipoMidiaTest : public testing::TestWithParam<CasoMidia> {};

TEST_P(TipoMidiaTest, TipoEMime) {
    const CasoMidia& c = GetParam();
    const QString caminho = QString::fromUtf8(c.caminho);
    EXPECT_EQ(TApiVaVodove::DetectFileType(caminho), QString::fromUtf8(c.tipo));
    EXPECT_EQ(TApiVaVodove::GetMimeTypeByExtension(caminho), QString::fromUtf8(c.mime));
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, TipoMidiaTest,
    testing::Values(
        CasoMidia{"/home/loja/arquivosContab/Março2024_Loja Ação.zip", "document",
                  "application/zip"},
        CasoMidia{"pacote.rar", "document", "application/x-rar-compressed"},
        CasoMidia{"RELATORIO.PDF", "document", "application/pdf"},
        CasoMidia{"notas.txt", "document", "text/plain"},
        CasoMidia{"carta.docx", "document",
                  "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        CasoMidia{"planilha.Xlsx", "document",
                  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        CasoMidia{"foto.JPEG", "image", "image/jpeg"}, CasoMidia{"logo.png", "image", "image/png"},
        CasoMidia{"foto.webp", "image", "application/octet-stream"},
        CasoMidia{"foto.bmp", "image", "application/octet-stream"},
        CasoMidia{"som.mp3", "audio", "audio/mpeg"},
        CasoMidia{"ÁUDIO.WAV", "audio", "application/octet-stream"},
        CasoMidia{"voz.ogg", "audio", "application/octet-stream"},
        CasoMidia{"pagina.htm", "document", "text/html"},
        CasoMidia{"slides.pptx", "document",
                  "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        CasoMidia{"video.mp4", "document", "video/mp4"},
        CasoMidia{"dados.json", "document", "application/json"},
        CasoMidia{"semextensao", "document", "application/octet-stream"},
        CasoMidia{"pasta.v2/semextensao", "document", "application/octet-stream"},
        CasoMidia{"termina.", "document", "application/octet-stream"},
        CasoMidia{"/tmp/arquivo.tar.gz", "document", "application/octet-stream"}));

TEST(FileToBase64, UmaLinhaComPreenchimento) {
    QTemporaryDir pasta;
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.append(static_cast<char>(i % 256));
    const QString caminho = pasta.filePath(u"dados.bin"_s);
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(bytes);
    arquivo.close();

    const QString texto = TApiVaVodove::FileToBase64(caminho);
    EXPECT_FALSE(texto.contains(u'\n'));
    EXPECT_FALSE(texto.contains(u'\r'));
    EXPECT_TRUE(texto.endsWith(u'=')); // 1000 bytes need padding
    EXPECT_EQ(QByteArray::fromBase64(texto.toLatin1()), bytes);
}

TEST(FileToBase64, ArquivoVazioAusenteOuPasta) {
    QTemporaryDir pasta;
    QFile vazio(pasta.filePath(u"vazio.zip"_s));
    ASSERT_TRUE(vazio.open(QIODevice::WriteOnly));
    vazio.close();
    EXPECT_EQ(TApiVaVodove::FileToBase64(vazio.fileName()), QString());
    EXPECT_EQ(TApiVaVodove::FileToBase64(pasta.filePath(u"nao-existe.zip"_s)), QString());
    EXPECT_EQ(TApiVaVodove::FileToBase64(pasta.path()), QString());
}

TEST(CleanInvalidBase64Chars, TiraQuebrasEOutrosCaracteres) {
    EXPECT_EQ(CleanInvalidBase64Chars(u"QUJD\r\nREVG\r\nRw=="_s), u"QUJDREVGRw=="_s);
    EXPECT_EQ(CleanInvalidBase64Chars(u" a+b/c = ç!"_s), u"a+b/c="_s);
    // Only characters are checked: the letters of a prefix stay.
    EXPECT_EQ(CleanInvalidBase64Chars(u"data:image/png;base64,QUJD"_s),
              u"dataimage/pngbase64QUJD"_s);
    EXPECT_EQ(CleanInvalidBase64Chars(QString()), QString());
}

} // namespace
