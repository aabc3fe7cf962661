#pragma once

// The GL renderer's building blocks, on the common subset of OpenGL ES 3.0 and WebGL 2 (and
// desktop GL 3.3 core, with another first shader line). A library of its own, so the headless
// engine never links GL.
// - OffscreenContext: an ES 3.0 context without a window (EGL, surfaceless) drawing into a
//   RenderTarget; ReadPixels gives an RgbaImage, WritePng saves one.
// - ShaderProgram, GlHandle (buffers, vertex arrays, textures, framebuffers), Texture2D.
// - Mat4: perspective, look-at and TRS matrices for the left-handed, y-up world.
// - PrimitiveMeshes (box, sphere, capsule, cylinder, cone, quad) drawn by InstancedMeshBatch
//   with LitShader: one draw call per mesh for any number of instances, one sun and ambient.
// - BlobShadowBatch (soft ground discs) and BillboardBatch (camera-facing particles).
// - GlyphAtlas and text layout (MeasureText, LayoutTextLine, AddTextLine).
// - QuadBatch: tinted quads with corners anywhere (widgets on screen and in the world, glyphs,
//   world sprites), one call per texture run; flat quads never break a run. SurfaceMap places a
//   canvas's flat surface in space.
// - SceneRenderer: draws a whole World (camera, instanced meshes, blob shadows, sprites,
//   particles, world and screen canvases, the touch joystick) from the lists SceneCollector
//   gathers in one walk, with fighters' rigs posed by PosedRig on a render-side copy of their
//   poses; WidgetPainter lays out and paints canvases; SpriteTextures keeps sprite uploads.
// - StreamBuffer: one array buffer whose lanes carry every batch's per-frame data, sent in one
//   upload; ViewUniforms: the view matrix and camera axes in one uniform block all programs
//   read; GlState: the switches last set, sent only on change. In a browser each GL call is
//   costly, so a frame makes as few as it can.
// Every batch counts its draw calls into DrawStats. The desktop window lives in desktop/.

#include "engine/gfx/billboard_batch.h"
#include "engine/gfx/blob_shadow_batch.h"
#include "engine/gfx/draw_stats.h"
#include "engine/gfx/frame_scene.h"
#include "engine/gfx/gl_handle.h"
#include "engine/gfx/glyph_atlas.h"
#include "engine/gfx/gpu_mesh.h"
#include "engine/gfx/instanced_mesh_batch.h"
#include "engine/gfx/joystick_overlay.h"
#include "engine/gfx/lit_shader.h"
#include "engine/gfx/mat4.h"
#include "engine/gfx/offscreen_context.h"
#include "engine/gfx/png_writer.h"
#include "engine/gfx/posed_rig.h"
#include "engine/gfx/primitive_mesh_builder.h"
#include "engine/gfx/primitive_meshes.h"
#include "engine/gfx/quad_batch.h"
#include "engine/gfx/render_target.h"
#include "engine/gfx/rgba_image.h"
#include "engine/gfx/scene_collector.h"
#include "engine/gfx/scene_renderer.h"
#include "engine/gfx/shader_program.h"
#include "engine/gfx/sprite_textures.h"
#include "engine/gfx/stream_buffer.h"
#include "engine/gfx/surface_map.h"
#include "engine/gfx/text_layout.h"
#include "engine/gfx/texture_2d.h"
#include "engine/gfx/view_uniforms.h"
#include "engine/gfx/widget_painter.h"
