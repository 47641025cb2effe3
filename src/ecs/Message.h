#pragma once
// Message records. Both channels (the queue and the subjects) carry these; the
// receiver dispatches on `id`. Queued copies are raw field copies, so every
// record is trivially copyable and read only through its fields.
#include <cstdint>
#include <cstring>
#include <type_traits>

// Message ids and what they mean.
enum MessageId : int32_t {
    MsgPlayerContact = 1,      // subject: a collider touching the player
    MsgSceneStarted = 2,       // a scene started its level or menu
    MsgSceneChanged = 3,       // subject: the current scene changed
    MsgSceneFreed = 4,
    MsgWindowResized = 5,      // subject
    MsgRoomTransit = 6,        // RoomTransitMessage: a room transition started
    MsgLevelLoaded = 7,
    MsgTriggerChanged = 8,     // PlayerCollision, extra = entered (bool)
    MsgCollisionDetected = 9,  // PlayerCollision, extra = bool
    MsgCollisionResolved = 10, // PlayerCollision, extra = impact (float)
    MsgAudioVolume = 11,       // GlobalAudioVolumeChange
    MsgTransitPanDone = 13,
    MsgTelemetric = 14,        // TelemetricMessage
    MsgParticleEvent = 15,
    MsgInputDevice = 19,       // entity 1 = gamepad, 0 = keyboard and mouse
    MsgUISequenceDone = 20,
    MsgRoomExitAnim = 22,      // subject: RoomTransitAnimMessage
    MsgPlayerSignal = 23,
    MsgGetGauntlet = 24,       // subject: GetGauntletAnimMessage
    MsgReturnGauntlet = 25,    // subject: GetGauntletAnimMessage
    MsgGauntletTaken = 26,
    MsgGauntletReturned = 27,
    MsgPlayerSignalDirect = 28, // subject
    MsgEndingDone = 29,
};

// 24 bytes, as every record starts with this.
struct Message {
    Message() = default;
    explicit Message(int32_t id_, uint32_t entity_ = 0) : id(id_), entity(entity_) {}
    int32_t id = 0;
    uint32_t entity = 0; // an entity or a small integer argument, per id
    union {
        int32_t i;
        float f;
    } value = {0};       // an integer or float argument, per id
    uint32_t pad0 = 0;
    uint64_t pad1 = 0; // keeps the record at the size the queue budget counts
};
static_assert(sizeof(Message) == 24);

// Ids 1, 8, 9, 10: two entities in contact, with their names.
struct PlayerCollision : Message {
    PlayerCollision() = default;
    char nameA[32] = {}; // name of `entity`, at most 31 characters
    char nameB[32] = {}; // name of `other`
    uint32_t other = 0;
    union {
        bool b;
        float f;
    } extra = {false};   // bool for 8 and 9, impact speed for 10

    static void CopyName(char (&dst)[32], const char* src) {
        std::strncpy(dst, src ? src : "", 31);
        dst[31] = '\0';
    }
};
static_assert(sizeof(PlayerCollision) == 96);

struct RoomTransitMessage : Message {
    RoomTransitMessage() { id = MsgRoomTransit; }
    float offsetX = 0, offsetY = 0; // from the old room to the new one
    float lighting[4] = {0, 0, 0, 0}; // ambient colour of the room being left
    float duration = 0;               // transit seconds of the room being left
    uint32_t pad = 0;
};
static_assert(sizeof(RoomTransitMessage) == 56);

struct GlobalAudioVolumeChange : Message {
    GlobalAudioVolumeChange() { id = MsgAudioVolume; }
    float volume = 0;
    int32_t kind = 0; // 0 music, 1 sound effects
};
static_assert(sizeof(GlobalAudioVolumeChange) == 32);

struct TelemetricMessage : Message {
    TelemetricMessage() { id = MsgTelemetric; }
    int32_t kind = 0;
    uint32_t pad = 0;
};
static_assert(sizeof(TelemetricMessage) == 32);

struct RoomTransitAnimMessage : Message {
    RoomTransitAnimMessage() { id = MsgRoomExitAnim; }
    float x = 0; // x of the room-exit region entered
    uint32_t pad = 0;
};
static_assert(sizeof(RoomTransitAnimMessage) == 32);

struct GetGauntletAnimMessage : Message {
    GetGauntletAnimMessage() { id = MsgGetGauntlet; }
    float x = 0;        // x of the pedestal region entered
    uint32_t other = 0; // the entity touched
    bool flag = false;
    uint8_t pad[3] = {};
    uint32_t pad2 = 0;
};
static_assert(sizeof(GetGauntletAnimMessage) == 40);

// What a receiver reads a queued record as.
template <typename T>
const T& As(const Message& m) {
    static_assert(std::is_base_of_v<Message, T>);
    return static_cast<const T&>(m);
}
