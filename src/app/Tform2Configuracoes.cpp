// The settings: every control loaded from section config at each show, written back by
// "Salvar", with the locks on filled fields and the rule for "Enviar Produtos".
#include "ChavesIni.h"
#include "CnpjRevenda.h"
#include "Embaralhamento.h"
#include "ErroAplicacao.h"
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
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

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
    if (const auto* edicao = qobject_cast<const QLineEdit*>(campo))
        return edicao->inputMask().isEmpty() ? edicao->text() : edicao->displayText();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(campo)) return memo->toPlainText();
    return {};
}

void selecionarItem(QComboBox* lista, const QString& texto) {
    lista->setCurrentIndex(lista->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

QList<Tform2::CampoConfiguracao> Tform2::camposConfiguracao() const {
    using C = CampoConfiguracao;
    // The check boxes whose key is their own name.
    const auto caixa = [](QCheckBox* c, C::Tipo tipo = C::Caixa) {
        return C{c, c->objectName(), tipo};
    };
    return {
        {edtinstancia, u"instancia"_s, C::Texto, C::AoSalvar},
        {edtkeywpp, u"keywpp"_s, C::Texto, C::AoSalvar},
        {edtdestino, u"emailenvio"_s, C::Texto, C::Sempre},
        {xmlnfe, u"xmlnfe"_s, C::Texto, C::Sempre},
        {xmlnfce, u"xmlnfce"_s, C::Texto, C::Sempre},
        {arqsintegra, u"arqsintegra"_s, C::Texto, C::Sempre},
        {edtsped, u"arqsped"_s, C::Texto, C::Sempre},
        {edtefd, u"arqspedefd"_s, C::Texto, C::Sempre},
        {edtContawpp, u"contenviawpp"_s, C::Texto, C::AoSalvar},
        {edtremetente, u"emailremetente"_s, C::Texto, C::Sempre},
        {edtsenha, u"senha"_s, C::Senha, C::Sempre},
        {servidorsmtp, u"smtp"_s, C::Texto, C::Sempre},
        {porta, u"porta"_s, C::Texto, C::Sempre},
        {edtsite, u"site"_s, C::Texto, C::Sempre},
        {edtinstagram, u"insta"_s, C::Texto, C::Sempre},
        {edtcontato, u"contato"_s, C::Mascara, C::Sempre},
        {edtempresa, u"empresa"_s, C::Texto, C::Sempre},
        {edtCnpj, u"cnpj"_s, C::Cnpj},
        {edtcertificado, u"certificado"_s, C::Texto, C::Sempre},
        {edtsenhacert, u"senhacert"_s, C::Texto, C::Sempre},
        {cbcstpis, u"cbcstpis"_s, C::Lista},
        {cbcstpisignorar, u"cbcstpisignorar"_s, C::Lista},
        caixa(chnfcedtaut),
        caixa(chnfcecancinut),
        caixa(chvendancm),
        caixa(chvendatrib),
        caixa(chvendasnfe),
        caixa(chnfecancinut),
        caixa(chnfcompras),
        caixa(chxmlcompras),
        caixa(chxmldocinut),
        caixa(chxmldoccanc),
        caixa(chxmlnfce),
        caixa(chxmlnfe),
        caixa(cbrelvendas),
        caixa(chtribmono),
        caixa(chdelarq),
        caixa(chresumovenda),
        caixa(cbpiscofins),
        caixa(inWindows, C::Opcao),
        {mcorpo, u"corpoEmail"_s, C::Corpo, C::Sempre},
        {mcorpowpp, u"corpowpp"_s, C::Corpo, C::AoMostrar},
        caixa(csegundoplano, C::Opcao),
        {edttempo, u"tempsinc"_s, C::Texto, C::Nunca, u"0"_s},
        {cbfechar, u"fxencerrar"_s, C::Opcao},
        {chWhatsapp, u"chwpp"_s, C::Caixa},
    };
}

const Tform2::CampoConfiguracao& Tform2::campoConfiguracao(const QWidget* campo) const {
    const auto achado =
        std::find_if(m_configuracoes.begin(), m_configuracoes.end(),
                     [campo](const CampoConfiguracao& c) { return c.campo == campo; });
    Q_ASSERT(achado != m_configuracoes.end());
    return *achado;
}

void Tform2::carregar(const CampoConfiguracao& c) {
    const QString guardado =
        c.tipo == CampoConfiguracao::Caixa || c.tipo == CampoConfiguracao::Opcao
            ? QString()
            : ini->lerTexto(kSecaoConfig, c.chave, c.padrao);
    switch (c.tipo) {
    case CampoConfiguracao::Senha:
        static_cast<QLineEdit*>(c.campo)->setText(
            DescriptografarNumero(guardado, m_ambiente.configuracao.chaveSenha));
        break;
    case CampoConfiguracao::Lista:
        selecionarItem(static_cast<QComboBox*>(c.campo), guardado);
        break;
    case CampoConfiguracao::Corpo:
        static_cast<QPlainTextEdit*>(c.campo)->setPlainText(corpoCarregado(guardado));
        break;
    case CampoConfiguracao::Caixa:
    case CampoConfiguracao::Opcao:
        static_cast<QCheckBox*>(c.campo)->setChecked(
            ini->lerBooleano(kSecaoConfig, c.chave, false));
        break;
    default: // the edit takes the text as stored (a masked one through its mask)
        static_cast<QLineEdit*>(c.campo)->setText(guardado);
    }
}

bool Tform2::gravar(const CampoConfiguracao& c) {
    QString valor;
    switch (c.tipo) {
    case CampoConfiguracao::Senha:
        // A line of the file holds no line break; the Base64 reader skips them anyway.
        valor = CriptografarNumero(static_cast<QLineEdit*>(c.campo)->text(),
                                   m_ambiente.configuracao.chaveSenha)
                    .remove(u'\r')
                    .remove(u'\n');
        break;
    case CampoConfiguracao::Mascara:
        valor = static_cast<QLineEdit*>(c.campo)->displayText();
        break;
    case CampoConfiguracao::Cnpj:
        valor = removechr2(static_cast<QLineEdit*>(c.campo)->text());
        if (valor.isEmpty()) {
            m_mensagens->aviso(u"Quarvel"_s, u"Informe o CNPJ da revenda antes de salvar."_s);
            return false;
        }
        break;
    case CampoConfiguracao::Lista:
        valor = static_cast<QComboBox*>(c.campo)->currentText();
        break;
    case CampoConfiguracao::Corpo:
        valor = corpoGuardado(static_cast<QPlainTextEdit*>(c.campo)->toPlainText());
        break;
    case CampoConfiguracao::Caixa:
    case CampoConfiguracao::Opcao:
        ini->gravarBooleano(kSecaoConfig, c.chave, static_cast<QCheckBox*>(c.campo)->isChecked());
        return true;
    default:
        valor = static_cast<QLineEdit*>(c.campo)->text();
    }
    ini->gravarTexto(kSecaoConfig, c.chave, valor);
    return true;
}

// Loading, first part: every setting up to "Iniciar com Windows" and "Ativar Segundo Plano".
void Tform2::CarregarConfiguracoes() {
    for (const CampoConfiguracao& c : m_configuracoes)
        if (c.tipo != CampoConfiguracao::Opcao) carregar(c);
    if (mcorpo->toPlainText().isEmpty())
        mcorpo->setPlainText(u"Prezado(a), \"Favor não responder esse e-mail.\" Segue em anexo os "
                             u"arquivos fiscais referentes à empresa mencionada acima.Caso tenha "
                             u"qualquer dúvida ou necessite de alguma informação adicional, "
                             u"ficamos à disposição.Atenciosamente."_s);

    for (const RelatorioJanela& r : kRelatorios)
        LerFormatoRel(this->*r.par, chaveFormato(r));

    // Setting a box runs its handler when the state changes: a stored "Iniciar com Windows"
    // also ticks and stores "Ativar Segundo Plano".
    carregar(campoConfiguracao(inWindows));
    carregar(campoConfiguracao(csegundoplano));
}

// Loading, second part: "Fechar ao Finalizar", the locks, "Enviar Produtos" and the logo.
void Tform2::CarregarConfiguracoesFinais() {
    carregar(campoConfiguracao(cbfechar));
    TravarPreenchidos(CampoConfiguracao::AoMostrar);

    if (edtCnpj->text() != m_ambiente.configuracao.cnpjFixo) SpeedButton7->setEnabled(false);

    const QString arquivoFoto = ini->lerTexto(kSecaoConfig, kChaveFoto);
    if (!arquivoFoto.isEmpty()) {
        // A logo that no longer loads leaves the frame empty; the rest of the show goes on.
        const QPixmap imagem(arquivoFoto);
        foto->setPixmap(imagem.isNull() ? QPixmap()
                                        : imagem.scaled(foto->size(), Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation));
        Label19->setVisible(imagem.isNull());
    }
}

void Tform2::TravarPreenchidos(CampoConfiguracao::Trava quando) {
    for (const CampoConfiguracao& c : m_configuracoes)
        if ((c.trava & quando) && !textoDe(c.campo).isEmpty()) c.campo->setEnabled(false);
}

void Tform2::salvarini() {
    for (const CampoConfiguracao& c : m_configuracoes) {
        if (!gravar(c)) return;
        // The options panel keeps its own section; it saves right after the Sintegra file.
        if (c.campo == arqsintegra && SintegraUI) SintegraUI->Salvar();
    }
    for (const RelatorioJanela& r : kRelatorios)
        SalvarFormatoRel(this->*r.par, chaveFormato(r));

    TravarPreenchidos(CampoConfiguracao::AoSalvar);
    m_mensagens->informacao(QString(), u"Dados salvo com sucesso."_s);
}

void Tform2::LiberarCampos1Click() {
    for (const CampoConfiguracao& c : m_configuracoes)
        if (c.trava != CampoConfiguracao::Nunca) c.campo->setEnabled(true);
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
    mostrandoErro([&] { ini->gravarTexto(kSecaoConfig, kChaveFoto, arquivo); });
}

void Tform2::SpeedButton9Click() {
    const QString arquivo = m_mensagens->escolherArquivo(QString(), QString());
    if (!arquivo.isEmpty()) edtcertificado->setText(arquivo);
}

void Tform2::TabSheet2Show() {
    carregar(campoConfiguracao(edtdestino));
}
