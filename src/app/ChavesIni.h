#pragma once

#include <QString>

// Where quarvel.ini keeps what the window reads and writes: the sections, and the keys that
// belong to no settings control (those of the controls are in the window's table of settings).
inline const QString kSecaoConfig = QStringLiteral("config");
inline const QString kSecaoFB = QStringLiteral("FB");
inline const QString kChaveBancoErp = QStringLiteral("Database"); // section FB: the ERP database
inline const QString kChaveFoto = QStringLiteral("foto");         // the logo picture's path
inline const QString kChaveRoboexe = QStringLiteral("roboexe");   // the robot is on
