#pragma once

#include <QString>

class ArquivoIni;

// The ERP database path: quarvel.ini, else the ERP's brelta.ini, else the older lodrin.ini,
// all beside the executable. A path found is written back into quarvel.ini (section FB, key
// Database), which from then on is the one used. Raises ErroAplicacao when that write fails.
QString LocalizarBancoErp(ArquivoIni& ini, const ArquivoIni& iniBrelta,
                          const QString& pastaPrograma);

// While quarvel.ini has no cnpj, takes cnpj, empresa and remetente over from lodrin.ini
// into each of those keys that is still empty (also when lodrin.ini's value is empty).
void MigrarConfiguracaoAntiga(ArquivoIni& ini, const QString& pastaPrograma);
