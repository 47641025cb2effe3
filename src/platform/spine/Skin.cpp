/*
 * Owns attachments by slot and key: setting a pair again destroys the old attachment, and lookups
 * lend a pointer or give null.
 */
#include "platform/spine/Skin.h"

namespace skel {

void Skin::setAttachment(int slot, const std::string& key, std::unique_ptr<Attachment> attachment) {
    attachments[{slot, key}] = std::move(attachment);
}

Attachment* Skin::getAttachment(int slot, std::string_view key) const {
    auto it = attachments.find(std::pair<int, std::string_view>(slot, key));
    return it == attachments.end() ? nullptr : it->second.get();
}

} // namespace skel
