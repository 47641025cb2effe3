#pragma once
// Which manager serves each component type, and the per-type steps the world
// needs when it is cleared. One list, so a new component type is added in one place.
class World;
class BaseComponentManager;

void CreateWorldManagers(World& world);
void CompactSpriteManager(BaseComponentManager* manager);
void ClearUIRoot(World& world);
