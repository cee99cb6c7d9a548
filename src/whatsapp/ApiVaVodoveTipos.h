#pragma once

#include <QList>
#include <QString>
#include <cstdint>

// Records the gateway client hands to its events. Plain values: an event gets its own copy.

struct TInstanceResponse {
    QString InstanceName;
    QString Status;
    QString ApiKey;
    QString InstanceId;
};

struct TInstanceStatus {
    QString InstanceName;
    QString State; // the connection state, or the text of the failure
};

struct TInstanceSettings {
    bool RejectCall = false;
    QString MsgCall;
    bool GroupsIgnore = false;
    bool AlwaysOnline = false;
    bool ReadMessages = false;
    bool ReadStatus = false;
    bool SyncFullHistory = false;
    QString CreatedAt;
    QString UpdatedAt;
};

struct TInstanceCount {
    int32_t MessageCount = 0;
    int32_t ContactCount = 0;
    int32_t ChatCount = 0;
};

struct TInstanceDetail {
    QString InstanceName;
    QString InstanceId;
    QString Integration;
    QString Owner;
    QString PhoneNumber;
    QString ProfileName;
    QString ProfilePictureUrl;
    QString ProfileStatus;
    QString Status;
    QString ServerUrl;
    QString ApiKey;
    QString WebhookWaBusiness;
    QString ClientName;
    QString ConnectionStatus;
    QString DisconnectionReasonCode;
    QString DisconnectionObject;
    TInstanceSettings Settings;
    TInstanceCount Count;
};

struct TContato {
    QString fone;
    QString Nome;
    QString foto;
};
using TContatos = QList<TContato>;

struct TGrupo {
    QString ID;
    QString Subject;
    QString SubjectOwner;
    int64_t SubjectTime = 0;
    int64_t Creation = 0;
    QString Owner;
    QString Desc;
    QString DescId;
    bool Restrict = false;
    bool Announce = false;
};
using TGrupos = QList<TGrupo>;

struct TGrupoMembro {
    QString ID;
    bool Admin = false;
};
using TGrupoMembros = QList<TGrupoMembro>;

struct TEtiqueta {
    QString ID;
    QString Name;
    QString Color;
    QString PredefinedId;
};
using TEtiquetas = QList<TEtiqueta>;

struct TFotoPerfilResponse {
    QString WUID;
    QString ProfilePictureURL;
    QString Filepath; // empty when the picture was not saved
};
