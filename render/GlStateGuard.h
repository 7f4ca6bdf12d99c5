#ifndef GLSTATEGUARD_H
#define GLSTATEGUARD_H

#include <qopengl.h>

class QOpenGLContext;

// For the time it lives, a context that a host draws with too (Qt Quick's scene graph) is
// the fresh fixed-function context the scene expects: no program, buffer, vertex array or
// sampler object bound, texture unit 0, blending, culling, scissor and stencil off, depth writes on. At
// its end the host's own program, buffers, vertex array, texture unit and binding, attributes, client
// attributes, sampler and matrices are back as they were.
class GlStateGuard
{
public:
    explicit GlStateGuard(QOpenGLContext *context);
    ~GlStateGuard();

    GlStateGuard(const GlStateGuard &) = delete;
    GlStateGuard &operator=(const GlStateGuard &) = delete;

    // Whether the context can draw fixed-function at all (not OpenGL ES, not a core profile).
    static bool fixedFunction(const QOpenGLContext *context);

private:
    QOpenGLContext *context;
    bool vertexArrays;
    bool samplers;
    GLint program = 0;
    GLint arrayBuffer = 0;
    GLint vertexArray = 0;
    GLint activeTexture = 0;
    GLint texture2D = 0;
    GLint sampler = 0;
};

#endif // GLSTATEGUARD_H
