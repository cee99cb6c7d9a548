#pragma once

#include <QByteArray>
#include <QString>

// The direct server's reply to an instance creation. Members are matched to the reply's by
// name, ignoring letter case and underscores ("read_messages" fills ReadMessages); members the
// reply lacks keep their defaults. Of all this the program uses Hash.Apikey and Qrcode.Base64.

struct THash {
    QString Apikey;
};

struct TInstance {
    QString InstanceName;
    QString Status;
};

struct TQrcode {
    QString Base64;
    QString Code;
};

struct TRabbitmq {};

struct TSettings {
    bool AlwaysOnline = false;
    bool GroupsIgnore = false;
    QString MsgCall;
    bool ReadMessages = false;
    bool ReadStatus = false;
    bool RejectCall = false;
};

struct TTypebot {
    bool Enabled = false;
};

struct TWebhook {};

struct TWebsocket {};

// Not the instance list of the gateway client (TApiVaVodove::TInstances).
class TInstances {
public:
    // Raises ErroAplicacao when the text is not a JSON object (or nests deeper than replies may).
    static TInstances DeJson(const QByteArray& resposta);

    TInstance Instance;
    THash Hash;
    TWebhook Webhook;
    TWebsocket Websocket;
    TRabbitmq Rabbitmq;
    TTypebot Typebot;
    TSettings Settings;
    TQrcode Qrcode;
};
