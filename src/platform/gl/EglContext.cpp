/*
 * Brings up and tears down an EGL display and OpenGL context that draw without any surface.
 * Creation runs from display to API to optional config to context, and each failure past
 * initialisation undoes the earlier steps before returning false. The handles reach the caller
 * only once the context is current, and teardown takes the same pair back.
 */
#include "platform/gl/EglContext.h"
#include <epoxy/egl.h>

bool CreateEglContext(EglContext& out, bool debug, std::string& error) {
    // Handles already in `out` are dropped, not destroyed; after a failure both stay null, so
    // DestroyEglContext returns at once.
    out = {};
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return false;
    }
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        error = "cannot initialise the surfaceless EGL display";
        return false;
    }
    // EGL's default API is OpenGL ES, so desktop GL must be bound before eglCreateContext.
    if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context") || !eglBindAPI(EGL_OPENGL_API)) {
        error = "EGL cannot make a desktop OpenGL context without a surface";
        eglTerminate(display);
        return false;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                       EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // With this extension no config is chosen: `config` stays null and EGL_NO_CONFIG_KHR is passed
    // instead.
    bool noConfig = epoxy_has_egl_extension(display, "EGL_KHR_no_config_context");
    if (!noConfig && (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)) {
        error = "EGL offers no OpenGL configuration";
        eglTerminate(display);
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_CONTEXT_OPENGL_DEBUG, debug ? EGL_TRUE : EGL_FALSE, EGL_NONE};
    EGLContext context = eglCreateContext(display, noConfig ? EGL_NO_CONFIG_KHR : config, EGL_NO_CONTEXT,
                                          contextAttributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = "cannot create an OpenGL 3.3 core context through EGL";
        // The context may exist here, when only eglMakeCurrent failed.
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(display, context);
        eglTerminate(display);
        return false;
    }
    out.display = display;
    out.context = context;
    return true;
}

void DestroyEglContext(EglContext& c) {
    if (!c.display)
        return;
    auto display = static_cast<EGLDisplay>(c.display);
    // A context still current would outlive eglDestroyContext, so it is released first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (c.context)
        eglDestroyContext(display, static_cast<EGLContext>(c.context));
    eglTerminate(display);
    // Null handles make a second call do nothing.
    c = {};
}
