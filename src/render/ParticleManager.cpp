/*
 * Particles are released before the base class removes the component, because its emitters hold
 * the indices.
 */
#include "render/ParticleManager.h"
#include "render/ParticlePool.h"

void ParticleManager::Remove(Entity entity) {
    if (ParticleEmitter* component = Get(entity); component && pool)
        for (EmitterBehaviour& emitter : component->emitters)
            pool->Release(emitter);
    ComponentManager<ParticleEmitter, true>::Remove(entity);
}
