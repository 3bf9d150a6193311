/*
 * Connects to the compositor, lets the registry announce its globals during one round trip, and
 * reports whether any was a seat; no connection or a failed round trip counts as no compositor.
 */
#include "platform/sdl/i_wayland.h"

#include <wayland-client.h>

#include <cstring>

namespace {

void NoteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}

void IgnoreRemoval(void*, wl_registry*, uint32_t) {}

const wl_registry_listener RegistryListener = {NoteGlobal, IgnoreRemoval};

}  // namespace

TWaylandSeat FindWaylandSeat() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return TWaylandSeat::NoCompositor;
  bool seat = false;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &RegistryListener, &seat);
  // Listener calls run inside the round trip, so seat is final after it.
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return TWaylandSeat::NoCompositor;
  return seat ? TWaylandSeat::Present : TWaylandSeat::NoSeat;
}
