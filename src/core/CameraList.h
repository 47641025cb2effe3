#pragma once
// The engine's camera records. Everything that draws the world or maps the
// pointer into it reads the first record's view matrix.
#include "core/Math.h"
#include <vector>

struct Camera {
    int index = 0;
    Vec3 position;                  // view centre, world units
    Vec3 shakeOffset;               // added to the position while shaking
    Vec3 panStart;
    Vec3 panTarget;
    float panDuration = 0;          // a pan runs while above 0
    float panElapsed = 0;
    float rotation = 0;             // degrees; only while shaking
    float zoom = 1;                 // 1 shows 1920 x 1080 units
    Vec2 scale{1.0f / 960.0f, 1.0f / 540.0f}; // world units to NDC at zoom 1
    bool shaking = false;
    bool dirty = true;              // set by every writer of the mapped fields

    const Mat4& GetViewMatrix();

private:
    Mat4 m_view;
};

class CameraList {
public:
    int AddCamera(Vec3 position, float zoom, float rotation);
    Camera* View() { return cameras.empty() ? nullptr : &cameras[0]; }

    std::vector<Camera> cameras;
    int count = 0;
};
