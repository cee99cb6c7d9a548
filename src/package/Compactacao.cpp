#include "Compactacao.h"

#include "ErroAplicacao.h"
#include "PastaPacote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

QString erroZip(zip_t* arquivo) {
    return QString::fromLocal8Bit(zip_error_strerror(zip_get_error(arquivo)));
}

struct Compactador {
    zip_t* m_zip;
    QDir m_base;
    int m_entradas = 0;

    void AddPasta(const QString& pasta) {
        const QFileInfoList itens = QDir(pasta).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& item : itens) {
            if (item.isSymLink()) continue;
            if (item.isDir())
                AddPasta(item.filePath());
            else
                adicionarArquivo(item);
        }
    }

    // A file that cannot be opened now is left out, and the archive goes on.
    void adicionarArquivo(const QFileInfo& item) {
        if (QFile leitura(item.filePath()); !leitura.open(QIODevice::ReadOnly)) return;
        const QByteArray nome = m_base.relativeFilePath(item.filePath()).toUtf8();
        zip_source_t* fonte =
            zip_source_file_create(QFile::encodeName(item.filePath()).constData(), 0, -1, nullptr);
        if (!fonte) return;
        const zip_int64_t indice =
            zip_file_add(m_zip, nome.constData(), fonte, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (indice < 0) {
            zip_source_free(fonte);
            return;
        }
        zip_set_file_compression(m_zip, static_cast<zip_uint64_t>(indice), ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(m_zip, static_cast<zip_uint64_t>(indice),
                           item.lastModified().toSecsSinceEpoch(), 0);
        ++m_entradas;
    }
};

// libzip writes no file for an archive without entries; the package still needs one.
void gravarArquivoVazio(const QString& arquivo) {
    static const char fimDoDiretorio[22] = {'P', 'K', 5, 6};
    QSaveFile vazio(arquivo);
    if (!vazio.open(QIODevice::WriteOnly) ||
        vazio.write(fimDoDiretorio, sizeof fimDoDiretorio) != sizeof fimDoDiretorio ||
        !vazio.commit())
        throw ErroAplicacao(u"Não foi possível gravar o arquivo compactado \"%1\": %2"_s.arg(
            arquivo, vazio.errorString()));
}

} // namespace

void CompactarPasta(const QString& pasta, const QString& arquivo) {
    int codigo = 0;
    zip_t* zip =
        zip_open(QFile::encodeName(arquivo).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
    if (!zip) {
        zip_error_t erro;
        zip_error_init_with_code(&erro, codigo);
        const QString texto = QString::fromLocal8Bit(zip_error_strerror(&erro));
        zip_error_fini(&erro);
        throw ErroAplicacao(
            u"Não foi possível criar o arquivo compactado \"%1\": %2"_s.arg(arquivo, texto));
    }
    Compactador compactador{zip, QDir(pasta)};
    try {
        compactador.AddPasta(pasta);
    } catch (...) {
        zip_discard(zip);
        throw;
    }
    if (zip_close(zip) != 0) {
        const QString texto = erroZip(zip);
        zip_discard(zip);
        throw ErroAplicacao(
            u"Não foi possível gravar o arquivo compactado \"%1\": %2"_s.arg(arquivo, texto));
    }
    if (compactador.m_entradas == 0) gravarArquivoVazio(arquivo);
}

void CompactarArquivos(const QString& pasta, const StatusPacote& status) {
    status(u"Compactando arquivos, aguarde..."_s);
    CompactarPasta(pasta, CaminhoArquivoPacote(pasta));
}
