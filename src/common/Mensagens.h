#pragma once

#include <QString>

// The modal messages the program shows. The window answers them with message boxes; tests
// and worker jobs see only this interface, so they run without a screen.
class Mensagens {
public:
    virtual ~Mensagens() = default;

    // A plain dialog with an OK button showing an error's own message.
    virtual void erro(const QString& texto) = 0;
    // Error icon, with a caption; by default the plain error dialog.
    virtual void falha(const QString& titulo, const QString& texto) {
        (void)titulo;
        erro(texto);
    }
    // Warning icon, with a caption.
    virtual void aviso(const QString& titulo, const QString& texto) = 0;
    // Information icon, with a caption (which may be empty).
    virtual void informacao(const QString& titulo, const QString& texto) = 0;
    // Warning icon, buttons Yes and No; true for Yes.
    virtual bool perguntar(const QString& titulo, const QString& texto) = 0;
    // An input box; the empty text when it is cancelled.
    virtual QString pedirTexto(const QString& titulo, const QString& rotulo,
                               const QString& padrao) = 0;
    // A file picked in an open-file dialog (`filtro` in the toolkit's form, empty for all
    // files) that starts in `pasta` (the working folder when empty); the empty text when it is
    // cancelled.
    virtual QString escolherArquivo(const QString& titulo, const QString& filtro,
                                    const QString& pasta = {}) = 0;
};
