/* Test-only preload for xdg-desktop-portal-wlr 0.7 on a compositor without a GPU.
 *
 * The portal backend refuses to start a cast unless the compositor's screencopy
 * frames announce a DMA-BUF format besides the shared-memory one, and a
 * software-rendered (pixman) compositor announces only shared memory. This
 * library wraps the listener of every zwlr_screencopy_frame_v1 and, after each
 * shared-memory `buffer` event, reports the same format and size through the
 * backend's own `linux_dmabuf` handler. The compositor offers no
 * zwp_linux_dmabuf_v1, so the backend still gives PipeWire shared memory only.
 * A desktop with a GPU needs none of this. */
#include <dlfcn.h>
#include <wayland-client-core.h>

#include <cstdint>
#include <cstring>

struct zwlr_screencopy_frame_v1;
typedef struct zwlr_screencopy_frame_v1 frame_t;

/* The events of zwlr_screencopy_frame_v1 (version 3), in protocol order. */
struct frame_events {
  void (*buffer)(void*, frame_t*, uint32_t format, uint32_t w, uint32_t h, uint32_t stride);
  void (*flags)(void*, frame_t*, uint32_t);
  void (*ready)(void*, frame_t*, uint32_t, uint32_t, uint32_t);
  void (*failed)(void*, frame_t*);
  void (*damage)(void*, frame_t*, uint32_t, uint32_t, uint32_t, uint32_t);
  void (*linux_dmabuf)(void*, frame_t*, uint32_t fourcc, uint32_t w, uint32_t h);
  void (*buffer_done)(void*, frame_t*);
};

static const struct frame_events* backend; /* the backend uses one listener for all frames */

/* wl_shm codes 0 and 1 are the two formats that differ from their DRM fourcc. */
static uint32_t drm_fourcc(uint32_t shm) {
  if (shm == 0) return 0x34325241; /* AR24 */
  if (shm == 1) return 0x34325258; /* XR24 */
  return shm;
}

static void on_buffer(void* d, frame_t* f, uint32_t fmt, uint32_t w, uint32_t h, uint32_t stride) {
  if (backend->buffer) backend->buffer(d, f, fmt, w, h, stride);
  if (backend->linux_dmabuf) backend->linux_dmabuf(d, f, drm_fourcc(fmt), w, h);
}
static void on_flags(void* d, frame_t* f, uint32_t a) {
  if (backend->flags) backend->flags(d, f, a);
}
static void on_ready(void* d, frame_t* f, uint32_t a, uint32_t b, uint32_t c) {
  if (backend->ready) backend->ready(d, f, a, b, c);
}
static void on_failed(void* d, frame_t* f) {
  if (backend->failed) backend->failed(d, f);
}
static void on_damage(void* d, frame_t* f, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  if (backend->damage) backend->damage(d, f, x, y, w, h);
}
static void on_dmabuf(void* d, frame_t* f, uint32_t a, uint32_t w, uint32_t h) {
  if (backend->linux_dmabuf) backend->linux_dmabuf(d, f, a, w, h);
}
static void on_done(void* d, frame_t* f) {
  if (backend->buffer_done) backend->buffer_done(d, f);
}
static const struct frame_events wrapped = {on_buffer, on_flags, on_ready, on_failed, on_damage, on_dmabuf, on_done};

extern "C" int wl_proxy_add_listener(struct wl_proxy* proxy, void (**impl)(void), void* data) {
  using AddListener = int (*)(struct wl_proxy*, void (**)(void), void*);
  static AddListener next = reinterpret_cast<AddListener>(dlsym(RTLD_NEXT, "wl_proxy_add_listener"));
  if (std::strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") == 0) {
    backend = reinterpret_cast<const struct frame_events*>(impl);
    return next(proxy, reinterpret_cast<void (**)(void)>(const_cast<frame_events*>(&wrapped)), data);
  }
  return next(proxy, impl, data);
}
