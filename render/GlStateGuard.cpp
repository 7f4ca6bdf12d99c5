/*
 * Saves a shared context's GL state on construction, resets it for fixed-function drawing and puts
 * it back on destruction. Object bindings are read into members, while attributes and matrices go
 * onto GL's own stacks. Both ends need the same context current, and whatever is drawn between
 * them must leave those stacks balanced.
 */
#include "GlStateGuard.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QSurfaceFormat>

GlStateGuard::GlStateGuard(QOpenGLContext *context)
    : context(context)
    , vertexArrays(context->format().majorVersion() >= 3
                   || context->hasExtension(QByteArrayLiteral("GL_ARB_vertex_array_object")))
    // A sampler object bound to the unit overrides the textures' own filters (Qt 6 binds them).
    , samplers((context->format().majorVersion() == 3 && context->format().minorVersion() >= 3)
               || context->format().majorVersion() > 3
               || context->hasExtension(QByteArrayLiteral("GL_ARB_sampler_objects")))
{
    QOpenGLExtraFunctions *f = context->extraFunctions();
    f->glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    f->glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    if (vertexArrays)
        f->glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    // The host's unit is read before unit 0 is selected; the texture and sampler bindings read
    // after that are unit 0's.
    f->glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    f->glUseProgram(0);
    if (vertexArrays)
        f->glBindVertexArray(0);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glActiveTexture(GL_TEXTURE0);
    f->glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture2D);
    if (samplers) {
        f->glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        f->glBindSampler(0, 0);
    }

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    // Only the texture matrix is reset; projection and modelview are saved but keep the host's
    // values until the scene loads its own.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    // What the host may have left that a new context would not have.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_LIGHTING);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

GlStateGuard::~GlStateGuard()
{
    // Matrices are popped before the attributes, because glPopAttrib() also restores the host's
    // matrix mode, which these calls change.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();

    QOpenGLExtraFunctions *f = context->extraFunctions();
    if (samplers)
        f->glBindSampler(0, GLuint(sampler));
    // The attributes were pushed with unit 0 active, so popping them selects it again and this
    // binding lands there; the host's unit follows.
    f->glBindTexture(GL_TEXTURE_2D, GLuint(texture2D));
    f->glActiveTexture(GLenum(activeTexture));
    f->glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    if (vertexArrays)
        f->glBindVertexArray(GLuint(vertexArray));
    f->glUseProgram(GLuint(program));
}

bool GlStateGuard::fixedFunction(const QOpenGLContext *context)
{
    const QSurfaceFormat format = context->format();
    return !context->isOpenGLES() && format.profile() != QSurfaceFormat::CoreProfile;
}
