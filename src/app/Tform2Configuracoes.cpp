// The settings: every control loaded from section config at each show, written back by
// "Salvar", with the locks on filled fields and the rule for "Enviar Produtos".
#include "AppError.h"
#include "CnpjRevenda.h"
#include "Embaralhamento.h"
#include "Mensagens.h"
#include "SintegraUI.h"
#include "Tform2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

const QString kConfig = u"config"_s;
const QString kQuebraGuardada = u"#13#10"_s;

QString corpoCarregado(const QString& guardado) {
    QString texto = guardado;
    return texto.replace(kQuebraGuardada, u"\r\n"_s);
}

// Every line ends with CR LF (the last one too), then each CR LF becomes "#13#10", so the body
// fits on one line of the file.
QString corpoGuardado(const QString& texto) {
    if (texto.isEmpty()) return {};
    QString normalizado = texto;
    normalizado.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    if (normalizado.endsWith(u'\n')) normalizado.chop(1);
    return normalizado.split(u'\n').join(kQuebraGuardada) + kQuebraGuardada;
}

QString textoDe(const QWidget* campo) {
    // A masked edit always holds its literals, so it never counts as empty.
    if (const auto* edit = qobject_cast<const QLineEdit*>(campo))
        return edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(campo)) return memo->toPlainText();
    return {};
}

void selecionarItem(QComboBox* lista, const QString& texto) {
    lista->setCurrentIndex(lista->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

// Loading, first part: every setting up to "Iniciar com Windows" and "Ativar Segundo Plano".
void Tform2::CarregarConfiguracoes() {
    const auto ler = [this](const QString& chave, const QString& padrao = {}) {
        return ini->readString(kConfig, chave, padrao);
    };
    edtdestino->setText(ler(u"emailenvio"_s));
    xmlnfe->setText(ler(u"xmlnfe"_s));
    xmlnfce->setText(ler(u"xmlnfce"_s));
    arqsintegra->setText(ler(u"arqsintegra"_s));
    edtContawpp->setText(ler(u"contenviawpp"_s));
    edtsped->setText(ler(u"arqsped"_s));
    edtefd->setText(ler(u"arqspedefd"_s));
    edtremetente->setText(ler(u"emailremetente"_s));
    edtsenha->setText(DescriptografarNumero(ler(u"senha"_s), m_ambiente.configuracao.chaveSenha));
    servidorsmtp->setText(ler(u"smtp"_s));

    mcorpo->setPlainText(corpoCarregado(ler(u"corpoEmail"_s)));
    mcorpowpp->setPlainText(corpoCarregado(ler(u"corpowpp"_s)));
    if (mcorpo->toPlainText().isEmpty())
        mcorpo->setPlainText(u"Prezado(a), \"Favor não responder esse e-mail.\" Segue em anexo os "
                             u"arquivos fiscais referentes à empresa mencionada acima.Caso tenha "
                             u"qualquer dúvida ou necessite de alguma informação adicional, "
                             u"ficamos à disposição.Atenciosamente."_s);

    porta->setText(ler(u"porta"_s));
    edtsite->setText(ler(u"site"_s));
    edtinstagram->setText(ler(u"insta"_s));
    edtcontato->setText(ler(u"contato"_s));
    edtempresa->setText(ler(u"empresa"_s));
    edtCnpj->setText(ler(u"cnpj"_s));

    selecionarItem(cbcstpis, ler(u"cbcstpis"_s));
    selecionarItem(cbcstpisignorar, ler(u"cbcstpisignorar"_s));

    edtcertificado->setText(ler(u"certificado"_s));
    edtsenhacert->setText(ler(u"senhacert"_s));
    edttempo->setText(ler(u"tempsinc"_s, u"0"_s));

    for (QCheckBox* c :
         {chWhatsapp, chnfcedtaut, chnfcecancinut, chvendancm, chvendatrib, chvendasnfe,
          chnfecancinut, chnfcompras, chxmlcompras, chxmldocinut, chxmldoccanc, chxmlnfe, chxmlnfce,
          cbrelvendas, chtribmono, chdelarq, chresumovenda, cbpiscofins}) {
        const QString chave = c == chWhatsapp ? u"chwpp"_s : c->objectName();
        c->setChecked(ini->readBool(kConfig, chave, false));
    }

    for (const RelatorioFormato& r : relatoriosFormato())
        LerFormatoRel(*r.par, QString::fromUtf16(r.chaveBase));

    // Setting a box runs its handler when the state changes: a stored "Iniciar com Windows"
    // also ticks and stores "Ativar Segundo Plano".
    inWindows->setChecked(ini->readBool(kConfig, u"inWindows"_s, false));
    csegundoplano->setChecked(ini->readBool(kConfig, u"csegundoplano"_s, false));
}

// Loading, second part: the remaining settings, the locks, "Enviar Produtos" and the logo.
void Tform2::CarregarConfiguracoesFinais() {
    cbfechar->setChecked(ini->readBool(kConfig, u"fxencerrar"_s, false));
    edtinstancia->setText(ini->readString(kConfig, u"instancia"_s));
    edtkeywpp->setText(ini->readString(kConfig, u"keywpp"_s));

    TravarPreenchidos({edtempresa, edtremetente, porta, servidorsmtp, edtsenha, xmlnfe, xmlnfce,
                       arqsintegra, edtsped, edtdestino, edtcertificado, edtsenhacert, edtefd,
                       edtinstagram, edtcontato, edtsite, mcorpo, mcorpowpp});

    if (edtCnpj->text() != m_ambiente.configuracao.cnpjFixo) SpeedButton7->setEnabled(false);

    const QString arquivoFoto = ini->readString(kConfig, u"foto"_s);
    if (!arquivoFoto.isEmpty()) {
        // A logo that no longer loads leaves the frame empty; the rest of the show goes on.
        const QPixmap imagem(arquivoFoto);
        foto->setPixmap(imagem.isNull() ? QPixmap()
                                        : imagem.scaled(foto->size(), Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation));
        Label19->setVisible(imagem.isNull());
    }
}

void Tform2::TravarPreenchidos(const QList<QWidget*>& campos) {
    for (QWidget* campo : campos)
        if (!textoDe(campo).isEmpty()) campo->setEnabled(false);
}

void Tform2::salvarini() {
    const auto gravar = [this](const QString& chave, const QString& valor) {
        ini->writeString(kConfig, chave, valor);
    };
    gravar(u"instancia"_s, edtinstancia->text());
    gravar(u"keywpp"_s, edtkeywpp->text());
    gravar(u"emailenvio"_s, edtdestino->text());
    gravar(u"xmlnfe"_s, xmlnfe->text());
    gravar(u"xmlnfce"_s, xmlnfce->text());
    gravar(u"arqsintegra"_s, arqsintegra->text());
    if (SintegraUI) SintegraUI->Salvar();

    gravar(u"arqsped"_s, edtsped->text());
    gravar(u"arqspedefd"_s, edtefd->text());
    gravar(u"contenviawpp"_s, edtContawpp->text());
    gravar(u"emailremetente"_s, edtremetente->text());
    // A line of the file holds no line break; the Base64 reader skips them anyway.
    gravar(u"senha"_s, CriptografarNumero(edtsenha->text(), m_ambiente.configuracao.chaveSenha)
                           .remove(u'\r')
                           .remove(u'\n'));
    gravar(u"smtp"_s, servidorsmtp->text());
    gravar(u"porta"_s, porta->text());
    gravar(u"site"_s, edtsite->text());
    gravar(u"insta"_s, edtinstagram->text());
    gravar(u"contato"_s, edtcontato->displayText());
    gravar(u"empresa"_s, edtempresa->text());

    const QString cnpj = removechr2(edtCnpj->text());
    if (cnpj.isEmpty()) {
        m_mensagens->aviso(u"Quarvel"_s, u"Informe o CNPJ da revenda antes de salvar."_s);
        return;
    }
    gravar(u"cnpj"_s, cnpj);

    gravar(u"certificado"_s, edtcertificado->text());
    gravar(u"senhacert"_s, edtsenhacert->text());
    gravar(u"cbcstpis"_s, cbcstpis->currentText());
    gravar(u"cbcstpisignorar"_s, cbcstpisignorar->currentText());

    for (QCheckBox* c :
         {chnfcedtaut, chnfcecancinut, chvendancm, chvendatrib, chvendasnfe, chnfecancinut,
          chnfcompras, chxmlcompras, chxmldocinut, chxmldoccanc, chxmlnfce, chxmlnfe, cbrelvendas,
          chtribmono, chdelarq, chresumovenda, cbpiscofins, inWindows})
        ini->writeBool(kConfig, c->objectName(), c->isChecked());

    gravar(u"corpoEmail"_s, corpoGuardado(mcorpo->toPlainText()));
    gravar(u"corpowpp"_s, corpoGuardado(mcorpowpp->toPlainText()));

    ini->writeBool(kConfig, u"csegundoplano"_s, csegundoplano->isChecked());
    gravar(u"tempsinc"_s, edttempo->text());
    ini->writeBool(kConfig, u"fxencerrar"_s, cbfechar->isChecked());
    ini->writeBool(kConfig, u"chwpp"_s, chWhatsapp->isChecked());

    for (const RelatorioFormato& r : relatoriosFormato())
        SalvarFormatoRel(*r.par, QString::fromUtf16(r.chaveBase));

    TravarPreenchidos({edtcertificado, edtsenhacert, edtempresa,   edtremetente, porta,
                       servidorsmtp,   edtsenha,     xmlnfe,       xmlnfce,      arqsintegra,
                       edtsped,        edtContawpp,  edtdestino,   edtkeywpp,    edtinstancia,
                       edtefd,         edtsite,      edtinstagram, edtcontato,   mcorpo});
    m_mensagens->informacao(QString(), u"Dados salvo com sucesso."_s);
}

void Tform2::LiberarCampos1Click() {
    for (QWidget* campo : std::initializer_list<QWidget*>{
             edtempresa,  edtremetente, porta,      servidorsmtp, edtsenha,     xmlnfe,
             xmlnfce,     arqsintegra,  edtsped,    edtdestino,   edtsenhacert, edtcertificado,
             edtefd,      edtinstagram, edtcontato, edtsite,      edtinstancia, edtkeywpp,
             edtContawpp, mcorpo,       mcorpowpp})
        campo->setEnabled(true);
}

// The typed text must equal the CNPJ field exactly. This opens only the upload button of
// this window until the next show; it guards nothing the cloud server does not guard itself.
void Tform2::quarvel1Click() {
    if (m_mensagens->pedirTexto(u"Informe a Senha"_s, QString(), QString()) == edtCnpj->text())
        SpeedButton7->setEnabled(true);
}

void Tform2::fotoDblClick() {
    QStringList formatos;
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        formatos << u"*."_s + QString::fromLatin1(f);
    const QString arquivo =
        m_mensagens->escolherArquivo(QString(), u"Imagens (%1)"_s.arg(formatos.join(u' ')));
    if (arquivo.isEmpty()) return;
    const QPixmap imagem(arquivo);
    if (imagem.isNull()) {
        m_mensagens->erro(u"Não foi possível carregar a imagem %1."_s.arg(arquivo));
        return;
    }
    foto->setPixmap(imagem.scaled(foto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    mostrandoErro([&] { ini->writeString(kConfig, u"foto"_s, arquivo); });
}

void Tform2::SpeedButton9Click() {
    const QString arquivo = m_mensagens->escolherArquivo(QString(), QString());
    if (!arquivo.isEmpty()) edtcertificado->setText(arquivo);
}

void Tform2::TabSheet2Show() {
    edtdestino->setText(ini->readString(kConfig, u"emailenvio"_s));
}
