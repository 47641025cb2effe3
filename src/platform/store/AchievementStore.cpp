#include "platform/store/AchievementStore.h"
#include "platform/AtomicFile.h"
#include "platform/store/LocalAchievementStore.h"
#include "platform/store/UnavailableAchievementStore.h"

std::unique_ptr<AchievementStore> CreateAchievementStore(const std::string& userFolder,
                                                         std::vector<AchievementDefinition> definitions) {
    // An empty folder means the user folder could not be made: the game folder
    // is no place for a player's account.
    if (userFolder.empty() || !FolderWritable(userFolder))
        return std::make_unique<UnavailableAchievementStore>();
    return std::make_unique<LocalAchievementStore>(userFolder + LocalAchievementStore::FileName,
                                                   std::move(definitions));
}
