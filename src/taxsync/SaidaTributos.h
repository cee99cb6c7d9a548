#pragma once

#include <QString>

struct TributosNuvem;

// The two memos of the tax tab: the output memo of the upload, the download and the manual
// apply, and the robot's memo.
enum class Memo { mTributos, Memo2 };

// Everything a tax job shows. The job calls it on its worker thread, in order, never waiting
// for the calls; each call reaches the window as a queued call on the main thread (see
// TarefaTributos::iniciar) carrying the values of the moment.
class SaidaTributos {
public:
    virtual ~SaidaTributos() = default;

    virtual void limparMemo(Memo memo) = 0;
    virtual void linhaMemo(Memo memo, const QString& linha) = 0;
    // The counts line under the tab.
    virtual void lbqt(const QString& texto) = 0;
    // The progress line under it.
    virtual void lbstatus(const QString& texto) = 0;
    // The download's rows for the grid.
    virtual void tributosBaixados(const TributosNuvem& tributos) = 0;
};
