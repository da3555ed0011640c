// The floor of bench/move_cost.py: a window that does nothing but follow the
// pointer with a crosshair like Quillmap's, on xcb alone.
//
// Usage: crosshair_client SCALE
// A 640 x 480 picture shown at SCALE in a window centred on the screen, the
// system pointer hidden. The picture is plain (colour 0); the crosshair is the
// 15 x 15 cross of Quillmap's pointer, a column and a row through the hot spot
// (7, 7) of a 16 x 16 cell, each pixel of it the colour under it xor 15. On a
// wake every event that came is taken; when the pointer's picture pixel
// changed, the old and the new 16 x 16 cells are marked (one rectangle when
// they touch, as Quillmap joins them), each is written again, scale x scale
// blocks into the window's shared-memory pixels, and sent with one put, not
// waited for. Once the window is on the screen the client prints
// "window ID X Y WIDTH HEIGHT" and a newline on its standard output.
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kCell = 16;
constexpr int kHot = 7;

struct Area {
  int left, top, right, bottom;  // picture pixels, inclusive
};

struct Client {
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = XCB_NONE;
  xcb_gcontext_t gc = XCB_NONE;
  uint8_t depth = 24;
  int scale = 1;
  int width = 0, height = 0;  // of the window
  uint32_t colors[16] = {};
  uint8_t* pixels = nullptr;  // the window's pixels, 4 bytes each, in shared memory
  xcb_shm_seg_t segment = 0;
  bool shown = false;  // a crosshair is on the picture
  int pointerX = 0, pointerY = 0;  // its hot spot, picture pixels
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "crosshair_client: %s\n", what);
  std::exit(1);
}

// Whether picture pixel (px, py) is one of the crosshair's.
bool OnCrosshair(const Client& c, int px, int py) {
  if (!c.shown) return false;
  const int column = px - (c.pointerX - kHot);
  const int row = py - (c.pointerY - kHot);
  if (column < 0 || column > kCell - 2 || row < 0 || row > kCell - 2) return false;
  return column == kHot || row == kHot;
}

Area CellAt(int x, int y) { return {x - kHot, y - kHot, x - kHot + kCell - 1, y - kHot + kCell - 1}; }

bool Clip(Area& a) {
  a.left = std::max(a.left, 0);
  a.top = std::max(a.top, 0);
  a.right = std::min(a.right, kWidth - 1);
  a.bottom = std::min(a.bottom, kHeight - 1);
  return a.left <= a.right && a.top <= a.bottom;
}

bool Touching(const Area& a, const Area& b) {
  return a.left <= b.right + 1 && b.left <= a.right + 1 && a.top <= b.bottom + 1 && b.top <= a.bottom + 1;
}

// Writes the area's picture pixels into the window's pixels and puts them.
void Send(Client& c, const Area& a) {
  const int s = c.scale;
  const int left = a.left * s, top = a.top * s;
  const int width = (a.right - a.left + 1) * s, height = (a.bottom - a.top + 1) * s;
  for (int py = a.top; py <= a.bottom; ++py) {
    uint32_t* first = reinterpret_cast<uint32_t*>(c.pixels) + static_cast<size_t>(py * s) * c.width + left;
    uint32_t* row = first;
    for (int px = a.left; px <= a.right; ++px) {
      const uint32_t value = c.colors[OnCrosshair(c, px, py) ? 0 ^ 15 : 0];
      for (int i = 0; i < s; ++i) *row++ = value;
    }
    for (int i = 1; i < s; ++i) std::memcpy(first + static_cast<size_t>(i) * c.width, first, width * 4u);
  }
  xcb_shm_put_image(c.connection, c.window, c.gc, static_cast<uint16_t>(c.width), static_cast<uint16_t>(c.height),
                    static_cast<uint16_t>(left), static_cast<uint16_t>(top), static_cast<uint16_t>(width),
                    static_cast<uint16_t>(height), static_cast<int16_t>(left), static_cast<int16_t>(top), c.depth,
                    XCB_IMAGE_FORMAT_Z_PIXMAP, 0, c.segment, 0);
}

// The pointer at window pixel (wx, wy): the crosshair erased and drawn again where it moved.
void PointerAt(Client& c, int wx, int wy) {
  const int px = std::clamp(wx / c.scale, 0, kWidth - 1);
  const int py = std::clamp(wy / c.scale, 0, kHeight - 1);
  if (c.shown && px == c.pointerX && py == c.pointerY) return;
  Area areas[2];
  int count = 0;
  if (c.shown) areas[count++] = CellAt(c.pointerX, c.pointerY);
  c.shown = true;
  c.pointerX = px;
  c.pointerY = py;
  Area next = CellAt(px, py);
  if (count == 1 && Touching(areas[0], next)) {
    areas[0] = {std::min(areas[0].left, next.left), std::min(areas[0].top, next.top),
                std::max(areas[0].right, next.right), std::max(areas[0].bottom, next.bottom)};
  } else {
    areas[count++] = next;
  }
  for (int i = 0; i < count; ++i) {
    if (Clip(areas[i])) Send(c, areas[i]);
  }
}

void Open(Client& c) {
  int screenNumber = 0;
  c.connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c.connection) != 0) Fail("cannot open the display");
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(c.connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  xcb_screen_t* screen = screens.data;
  c.depth = screen->root_depth;
  int bitsPerPixel = 0;
  const xcb_setup_t* setup = xcb_get_setup(c.connection);
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats)) {
    if (formats.data->depth == c.depth) bitsPerPixel = formats.data->bits_per_pixel;
  }
  if (bitsPerPixel != 32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
    Fail("the screen's pixels are not 32-bit, low byte first");
  }
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c.connection, &xcb_shm_id);
  if (shm == nullptr || !shm->present) Fail("the display has no MIT-SHM");
  c.colors[0] = screen->black_pixel;
  c.colors[15] = screen->white_pixel;
  c.width = kWidth * c.scale;
  c.height = kHeight * c.scale;
  if (c.width > screen->width_in_pixels || c.height > screen->height_in_pixels) Fail("the screen is too small");
  const int left = (screen->width_in_pixels - c.width) / 2;
  const int top = (screen->height_in_pixels - c.height) / 2;

  const size_t bytes = static_cast<size_t>(c.width) * c.height * 4;
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) Fail("shmget failed");
  void* memory = shmat(id, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) Fail("shmat failed");
  c.pixels = static_cast<uint8_t*>(memory);
  c.segment = xcb_generate_id(c.connection);
  xcb_generic_error_t* error =
      xcb_request_check(c.connection, xcb_shm_attach_checked(c.connection, c.segment, static_cast<uint32_t>(id), 0));
  shmctl(id, IPC_RMID, nullptr);  // gone once both sides detach
  if (error != nullptr) Fail("the server cannot attach the shared memory");
  for (size_t i = 0; i < bytes / 4; ++i) reinterpret_cast<uint32_t*>(c.pixels)[i] = c.colors[0];

  c.window = xcb_generate_id(c.connection);
  const uint32_t events = XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                          XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  const uint32_t values[] = {screen->black_pixel, 0, events};
  xcb_create_window(c.connection, XCB_COPY_FROM_PARENT, c.window, screen->root, static_cast<int16_t>(left),
                    static_cast<int16_t>(top), static_cast<uint16_t>(c.width), static_cast<uint16_t>(c.height), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK, values);
  static const char kTitle[] = "crosshair floor";
  xcb_change_property(c.connection, XCB_PROP_MODE_REPLACE, c.window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      sizeof kTitle - 1, kTitle);
  // The system pointer hidden, as Quillmap hides it.
  xcb_pixmap_t blank = xcb_generate_id(c.connection);
  xcb_create_pixmap(c.connection, 1, blank, c.window, 1, 1);
  xcb_cursor_t cursor = xcb_generate_id(c.connection);
  xcb_create_cursor(c.connection, cursor, blank, blank, 0, 0, 0, 0, 0, 0, 0, 0);
  xcb_change_window_attributes(c.connection, c.window, XCB_CW_CURSOR, &cursor);
  xcb_free_cursor(c.connection, cursor);
  xcb_free_pixmap(c.connection, blank);
  c.gc = xcb_generate_id(c.connection);
  const uint32_t noExposures = 0;
  xcb_create_gc(c.connection, c.gc, c.window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  xcb_map_window(c.connection, c.window);
  xcb_flush(c.connection);
}

void Feed(Client& c, xcb_generic_event_t* event, bool& mapped) {
  switch (event->response_type & 0x7F) {
    case XCB_MOTION_NOTIFY: {
      auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
      PointerAt(c, motion->event_x, motion->event_y);
      break;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
      auto* crossing = reinterpret_cast<xcb_enter_notify_event_t*>(event);
      PointerAt(c, crossing->event_x, crossing->event_y);
      break;
    }
    case XCB_EXPOSE:
      Send(c, Area{0, 0, kWidth - 1, kHeight - 1});
      break;
    case XCB_MAP_NOTIFY:
      mapped = true;
      break;
    case 0:
      Fail("the server refused a request");
    default:
      break;
  }
}
}  // namespace

int main(int argc, char** argv) {
  Client c;
  c.scale = argc == 2 ? std::atoi(argv[1]) : 0;
  if (c.scale < 1 || c.scale > 8) {
    std::fprintf(stderr, "usage: crosshair_client SCALE (1 to 8)\n");
    return 2;
  }
  Open(c);
  bool mapped = false, told = false;
  const int fd = xcb_get_file_descriptor(c.connection);
  for (;;) {
    // One read takes every event that came; a motion among them draws at once.
    pollfd entry{fd, POLLIN, 0};
    xcb_generic_event_t* event = xcb_poll_for_event(c.connection);
    if (event == nullptr) {
      if (xcb_connection_has_error(c.connection) != 0) return 0;  // the display ended
      poll(&entry, 1, -1);
      continue;
    }
    while (event != nullptr) {
      Feed(c, event, mapped);
      std::free(event);
      event = xcb_poll_for_queued_event(c.connection);
    }
    xcb_flush(c.connection);
    if (mapped && !told) {
      xcb_get_geometry_reply_t* geometry =
          xcb_get_geometry_reply(c.connection, xcb_get_geometry(c.connection, c.window), nullptr);
      if (geometry == nullptr) Fail("no geometry of the window");
      std::printf("window %u %d %d %d %d\n", c.window, geometry->x, geometry->y, geometry->width, geometry->height);
      std::fflush(stdout);
      std::free(geometry);
      told = true;
    }
  }
}
