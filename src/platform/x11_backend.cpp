// The window backend on an X display, on a connection of its own: a wake takes
// every event that came in one read, and a present of a few small areas is
// sent with the request, without a round trip.
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/button_feed.h"
#include "platform/console.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/key_translation.h"
#include "platform/mouse_driver.h"
#include "platform/palette.h"
#include "platform/present_pacing.h"
#include "platform/process.h"
#include "platform/scaled_picture.h"
#include "platform/window_rules.h"
#include "platform/xkb_keyboard.h"

namespace {
constexpr int kDisplayAttempts = 5;
constexpr uint32_t kDisplayRetryMs = 200;
// The window's pixels go through shared memory, each rectangle as soon as it
// is scaled, flushed once this many bytes are queued.
constexpr size_t kFlushedBytes = 256 * 1024;
// The server must have read a rectangle this large before the pixels change
// again. A smaller one, read after the next change, shows that change a moment
// early, and the put that follows the change shows it whole.
constexpr size_t kAwaitedRectBytes = 64 * 1024;
constexpr uint64_t kMapWaitUs = 1000000;

struct Atoms {
  xcb_atom_t protocols = XCB_NONE;
  xcb_atom_t deleteWindow = XCB_NONE;
  xcb_atom_t netWmName = XCB_NONE;
  xcb_atom_t utf8String = XCB_NONE;
  xcb_atom_t netWmPid = XCB_NONE;
  xcb_atom_t workArea = XCB_NONE;
};

// The window's pixels, as the server reads them: shared memory when it can.
struct Framebuffer {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  int pitch = 0;
  int shmId = -1;
  xcb_shm_seg_t segment = 0;
  std::vector<uint8_t> own;  // without shared memory
  int putsInFlight = 0;  // shared-memory puts the server has not yet said it read
  size_t unflushedBytes = 0;  // of shared-memory puts not yet flushed
};

struct X11WindowState {
  xcb_connection_t* connection = nullptr;
  xcb_screen_t* screen = nullptr;
  xcb_window_t window = XCB_NONE;
  xcb_gcontext_t gc = XCB_NONE;
  XkbKeyboard keyboard;
  Atoms atoms;
  int fd = -1;
  int bytesPerPixel = 4;
  int scanlinePad = 32;  // bits a row of an image is padded to
  uint8_t depth = 24;
  uint32_t colors[16] = {};
  bool shmAvailable = false;
  uint8_t shmCompletion = 0;  // the event type of a finished shared-memory put
  size_t maxRequestBytes = 0;
  int width = 0, height = 0;  // of the window
  bool pointerInside = false;
  int pointerX = 0, pointerY = 0;  // the last window position the server told
  WindowWaits waits;
  WindowLayout layout;
  Framebuffer frame;
  std::deque<xcb_generic_event_t*> held;  // taken during a warp or a discard, fed at the next look
  std::unique_ptr<PresentedPicture> picture = std::make_unique<PresentedPicture>();
  std::vector<uint8_t> rows;  // a rectangle's rows, packed for a put without shared memory
  std::vector<TargetRect> small;  // of a present without shared memory, sent in their requests at its end
};
X11WindowState x;

// A lost display cannot be got back; the edits are on disk already.
void CheckConnection() {
  if (xcb_connection_has_error(x.connection) == 0) return;
  ConsoleWriteLine("The connection to the display was lost.");
  EndProgram(kExitFailed);
}

xcb_atom_t Atom(const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      x.connection, xcb_intern_atom(x.connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
  std::free(reply);
  return atom;
}

// The screen's TrueColor root visual with its pixel size; false for any other kind of screen.
bool FindPixelFormat() {
  const xcb_setup_t* setup = xcb_get_setup(x.connection);
  int bitsPerPixel = 0;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats)) {
    if (formats.data->depth != x.screen->root_depth) continue;
    bitsPerPixel = formats.data->bits_per_pixel;
    x.scanlinePad = std::max<int>(8, formats.data->scanline_pad);
  }
  if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return false;
  const xcb_visualtype_t* visual = nullptr;
  for (auto depths = xcb_screen_allowed_depths_iterator(x.screen); depths.rem > 0 && visual == nullptr;
       xcb_depth_next(&depths)) {
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
      if (visuals.data->visual_id == x.screen->root_visual) visual = visuals.data;
    }
  }
  if (visual == nullptr || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return false;
  x.depth = x.screen->root_depth;
  x.bytesPerPixel = bitsPerPixel / 8;
  const bool msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  const uint32_t masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
  for (int i = 0; i < 16; ++i) {
    uint32_t value = 0;
    for (int channel = 0; channel < 3; ++channel) {
      const uint32_t mask = masks[channel];
      if (mask == 0) continue;
      const int shift = __builtin_ctz(mask);
      const uint32_t top = mask >> shift;
      const uint32_t level = (kPalette[i] >> (16 - 8 * channel)) & 0xFF;
      value |= ((level * top + 127) / 255) << shift;
    }
    if (msbFirst) {  // the target stores a value low byte first
      uint32_t swapped = 0;
      for (int b = 0; b < x.bytesPerPixel; ++b) swapped |= ((value >> (8 * b)) & 0xFF) << (8 * (x.bytesPerPixel - 1 - b));
      value = swapped;
    }
    x.colors[i] = value;
  }
  return true;
}

// The primary monitor's bounds as RandR tells them, else the whole screen.
xcb_rectangle_t MonitorBounds() {
  xcb_rectangle_t bounds{0, 0, x.screen->width_in_pixels, x.screen->height_in_pixels};
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(x.connection, &xcb_randr_id);
  if (randr == nullptr || !randr->present) return bounds;
  xcb_randr_get_output_primary_reply_t* primary =
      xcb_randr_get_output_primary_reply(x.connection, xcb_randr_get_output_primary(x.connection, x.screen->root),
                                         nullptr);
  if (primary == nullptr) return bounds;
  xcb_randr_get_output_info_reply_t* output = xcb_randr_get_output_info_reply(
      x.connection, xcb_randr_get_output_info(x.connection, primary->output, XCB_CURRENT_TIME), nullptr);
  if (output != nullptr && output->crtc != XCB_NONE) {
    xcb_randr_get_crtc_info_reply_t* crtc = xcb_randr_get_crtc_info_reply(
        x.connection, xcb_randr_get_crtc_info(x.connection, output->crtc, XCB_CURRENT_TIME), nullptr);
    if (crtc != nullptr && crtc->width > 0 && crtc->height > 0) {
      bounds = xcb_rectangle_t{crtc->x, crtc->y, crtc->width, crtc->height};
    }
    std::free(crtc);
  }
  std::free(output);
  std::free(primary);
  return bounds;
}

// The monitor less what the desktop's panels take (_NET_WORKAREA), as a window manager tells it.
xcb_rectangle_t UsableBounds(xcb_rectangle_t monitor) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      x.connection, xcb_get_property(x.connection, 0, x.screen->root, x.atoms.workArea, XCB_ATOM_CARDINAL, 0, 4),
      nullptr);
  xcb_rectangle_t usable = monitor;
  if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 16) {
    const auto* area = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    const int left = std::max<int>(monitor.x, static_cast<int>(area[0]));
    const int top = std::max<int>(monitor.y, static_cast<int>(area[1]));
    const int right = std::min<int>(monitor.x + monitor.width, static_cast<int>(area[0] + area[2]));
    const int bottom = std::min<int>(monitor.y + monitor.height, static_cast<int>(area[1] + area[3]));
    if (right > left && bottom > top) {
      usable = xcb_rectangle_t{static_cast<int16_t>(left), static_cast<int16_t>(top),
                               static_cast<uint16_t>(right - left), static_cast<uint16_t>(bottom - top)};
    }
  }
  std::free(reply);
  return usable;
}

// The bytes of an image row of the width, as the server pads it.
size_t RowBytes(int width) {
  const size_t bits = static_cast<size_t>(width) * static_cast<size_t>(x.bytesPerPixel) * 8;
  const size_t pad = static_cast<size_t>(x.scanlinePad);
  return (bits + pad - 1) / pad * pad / 8;
}

void SetProperty(xcb_atom_t property, xcb_atom_t type, uint8_t format, uint32_t count, const void* data) {
  xcb_change_property(x.connection, XCB_PROP_MODE_REPLACE, x.window, property, type, format, count, data);
}

// A busy display server can refuse a connection for a moment; a display that
// is named is therefore asked a few times before we give up on it.
bool Connect(std::string& failure) {
  if (x.connection != nullptr) return true;
  const char* display = std::getenv("DISPLAY");
  for (int attempt = 1;; ++attempt) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) == 0) {
      x.connection = connection;
      auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
      for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
      x.screen = screens.data;
      break;
    }
    xcb_disconnect(connection);
    failure = "the display " + std::string(display != nullptr ? display : "") +
              " cannot be opened (the X server refused the connection or cannot be reached)";
    if (attempt == kDisplayAttempts) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kDisplayRetryMs));
  }
  if (x.screen == nullptr || !FindPixelFormat()) {
    failure = "the display " + std::string(display != nullptr ? display : "") + " shows no true-colour picture";
    xcb_disconnect(x.connection);
    x.connection = nullptr;
    return false;
  }
  x.fd = xcb_get_file_descriptor(x.connection);
  return true;
}

void CreateWindow() {
  x.atoms.protocols = Atom("WM_PROTOCOLS");
  x.atoms.deleteWindow = Atom("WM_DELETE_WINDOW");
  x.atoms.netWmName = Atom("_NET_WM_NAME");
  x.atoms.utf8String = Atom("UTF8_STRING");
  x.atoms.netWmPid = Atom("_NET_WM_PID");
  x.atoms.workArea = Atom("_NET_WORKAREA");
  const xcb_rectangle_t monitor = MonitorBounds();
  const xcb_rectangle_t usable = UsableBounds(monitor);
  const int chosen = ChosenScale(FittingScale(usable.width, usable.height));
  x.width = kScreenWidth * chosen;
  x.height = kScreenHeight * chosen;
  const int left = monitor.x + (monitor.width - x.width) / 2;
  const int top = monitor.y + (monitor.height - x.height) / 2;
  x.window = xcb_generate_id(x.connection);
  const uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                          XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                          XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  const uint32_t values[] = {x.screen->black_pixel, 0, events};
  xcb_create_window(x.connection, XCB_COPY_FROM_PARENT, x.window, x.screen->root, static_cast<int16_t>(left),
                    static_cast<int16_t>(top), static_cast<uint16_t>(x.width), static_cast<uint16_t>(x.height), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, x.screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK, values);
  SetProperty(x.atoms.protocols, XCB_ATOM_ATOM, 32, 1, &x.atoms.deleteWindow);
  const uint32_t pid = static_cast<uint32_t>(getpid());
  SetProperty(x.atoms.netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    SetProperty(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, static_cast<uint32_t>(std::strlen(host)), host);
  }
  // WM_HINTS: the window takes the keyboard, and opens as a normal window.
  const uint32_t wmHints[9] = {1u << 0 | 1u << 1, 1, 1, 0, 0, 0, 0, 0, 0};
  SetProperty(XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, wmHints);
  static const char kClass[] = "quillmap\0Quillmap";
  SetProperty(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass, kClass);
  // WM_NORMAL_HINTS: the position and size the program asks for.
  uint32_t hints[18] = {};
  hints[0] = 1u << 2 | 1u << 3;  // PPosition, PSize
  hints[1] = static_cast<uint32_t>(left);
  hints[2] = static_cast<uint32_t>(top);
  hints[3] = static_cast<uint32_t>(x.width);
  hints[4] = static_cast<uint32_t>(x.height);
  SetProperty(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
  // The system pointer is not shown: the driver draws its own.
  xcb_pixmap_t blank = xcb_generate_id(x.connection);
  xcb_create_pixmap(x.connection, 1, blank, x.window, 1, 1);
  xcb_cursor_t cursor = xcb_generate_id(x.connection);
  xcb_create_cursor(x.connection, cursor, blank, blank, 0, 0, 0, 0, 0, 0, 0, 0);
  xcb_change_window_attributes(x.connection, x.window, XCB_CW_CURSOR, &cursor);
  xcb_free_cursor(x.connection, cursor);
  xcb_free_pixmap(x.connection, blank);
  x.gc = xcb_generate_id(x.connection);
  const uint32_t noExposures = 0;
  xcb_create_gc(x.connection, x.gc, x.window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  if (!OpenXkbKeyboard(x.keyboard, x.connection)) {
    ConsoleWriteLine("The keyboard's layout cannot be read (xkbcommon found no keymap).");
    EndProgram(kExitFailed);
  }
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(x.connection, &xcb_shm_id);
  x.shmAvailable = shm != nullptr && shm->present;
  if (x.shmAvailable) x.shmCompletion = static_cast<uint8_t>(shm->first_event + XCB_SHM_COMPLETION);
  x.maxRequestBytes = static_cast<size_t>(xcb_get_maximum_request_length(x.connection)) * 4;
  x.layout = FittedLayout(x.width, x.height);
}

void FreeFramebuffer() {
  Framebuffer& frame = x.frame;
  if (frame.shmId >= 0) {
    xcb_shm_detach(x.connection, frame.segment);
    shmdt(frame.pixels);
  }
  frame = Framebuffer{};
}

// Shared memory when the server can attach it (a local server), else memory of our own.
void MakeFramebuffer(int width, int height) {
  FreeFramebuffer();
  Framebuffer& frame = x.frame;
  frame.width = width;
  frame.height = height;
  frame.pitch = static_cast<int>(RowBytes(width));
  const size_t size = static_cast<size_t>(frame.pitch) * static_cast<size_t>(height);
  if (x.shmAvailable) {
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    void* memory = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (memory != reinterpret_cast<void*>(-1)) {
      const xcb_shm_seg_t segment = xcb_generate_id(x.connection);
      xcb_generic_error_t* error =
          xcb_request_check(x.connection, xcb_shm_attach_checked(x.connection, segment, static_cast<uint32_t>(id), 0));
      shmctl(id, IPC_RMID, nullptr);  // gone once both sides let go of it
      if (error == nullptr) {
        frame.shmId = id;
        frame.segment = segment;
        frame.pixels = static_cast<uint8_t*>(memory);
        std::memset(frame.pixels, 0, size);
        return;
      }
      std::free(error);
      shmdt(memory);
    } else if (id >= 0) {
      shmctl(id, IPC_RMID, nullptr);
    }
    x.shmAvailable = false;  // a remote server: not again
  }
  frame.own.assign(size, 0);
  frame.pixels = frame.own.data();
}

void Feed(xcb_generic_event_t* event);

// Takes the events already read, and with read set, those the socket holds.
void TakeEvents(bool read) {
  while (!x.held.empty()) {
    xcb_generic_event_t* event = x.held.front();
    x.held.pop_front();
    Feed(event);
    std::free(event);
  }
  xcb_generic_event_t* event = read ? xcb_poll_for_event(x.connection) : xcb_poll_for_queued_event(x.connection);
  while (event != nullptr) {
    Feed(event);
    std::free(event);
    event = xcb_poll_for_queued_event(x.connection);
  }
  CheckConnection();
}

// One look at the display: every event that came is taken, in one read.
void TakeWaiting() {
  TakeEvents(true);
  x.waits.lastLookUs = CoarseNowUs();
}

// Before the pixels change, the server must have read the last shared-memory put.
void WaitForPut() {
  while (x.frame.putsInFlight > 0) {
    xcb_generic_event_t* event = xcb_wait_for_event(x.connection);
    CheckConnection();
    if (event == nullptr) break;
    Feed(event);
    std::free(event);
  }
}

// Sends a rectangle of the framebuffer, without shared memory: in bands that fit a request.
void SendRect(int left, int top, int width, int height) {
  const size_t rowBytes = RowBytes(width);
  const size_t room = x.maxRequestBytes > 64 ? x.maxRequestBytes - 64 : rowBytes;
  const int bandRows = std::max<int>(1, static_cast<int>(room / rowBytes));
  for (int y = top; y < top + height; y += bandRows) {
    const int rows = std::min(bandRows, top + height - y);
    const uint8_t* data = x.frame.pixels + static_cast<size_t>(y) * x.frame.pitch + left * x.bytesPerPixel;
    if (width != x.frame.width) {
      x.rows.resize(rowBytes * static_cast<size_t>(rows));
      for (int row = 0; row < rows; ++row) {
        std::memcpy(&x.rows[row * rowBytes], data + static_cast<size_t>(row) * x.frame.pitch,
                    static_cast<size_t>(width) * static_cast<size_t>(x.bytesPerPixel));
      }
      data = x.rows.data();
    }
    xcb_put_image(x.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, x.window, x.gc, static_cast<uint16_t>(width),
                  static_cast<uint16_t>(rows), static_cast<int16_t>(left), static_cast<int16_t>(y), 0, x.depth,
                  static_cast<uint32_t>(rowBytes * rows), data);
  }
}

// A rectangle through shared memory at once; without it, in its requests at the end of the present.
void SendWritten(const TargetRect& rect) {
  if (x.frame.shmId < 0) {
    x.small.push_back(rect);
    return;
  }
  const size_t bytes = static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height) * x.bytesPerPixel;
  const bool awaited = bytes > kAwaitedRectBytes;
  xcb_shm_put_image(x.connection, x.window, x.gc, static_cast<uint16_t>(x.frame.width),
                    static_cast<uint16_t>(x.frame.height), static_cast<uint16_t>(rect.x), static_cast<uint16_t>(rect.y),
                    static_cast<uint16_t>(rect.width), static_cast<uint16_t>(rect.height), static_cast<int16_t>(rect.x),
                    static_cast<int16_t>(rect.y), x.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, awaited ? 1 : 0,
                    x.frame.segment, 0);
  if (awaited) ++x.frame.putsInFlight;
  x.frame.unflushedBytes += bytes;
  if (x.frame.unflushedBytes >= kFlushedBytes) {
    xcb_flush(x.connection);
    x.frame.unflushedBytes = 0;
  }
}

void SendSmall() {
  for (const TargetRect& rect : x.small) SendRect(rect.x, rect.y, rect.width, rect.height);
  x.small.clear();
  x.frame.unflushedBytes = 0;
  xcb_flush(x.connection);
}

void WarpTo(int16_t px, int16_t py);

// The window is mapped with its first present, so that the first picture seen
// is the drawn map; what is sent before the map shows is lost, so it waits for it.
void ShowOnFirstPresent() {
  if (x.waits.mapped) return;
  xcb_map_window(x.connection, x.window);
  xcb_flush(x.connection);
  // A window manager that never maps it does not hold the program.
  const uint64_t deadline = NowUs() + kMapWaitUs;
  bool shownOnScreen = false;
  while (!shownOnScreen) {
    xcb_generic_event_t* event = xcb_poll_for_event(x.connection);
    CheckConnection();
    if (event == nullptr) {
      const uint64_t now = NowUs();
      if (now >= deadline) break;
      pollfd entry{x.fd, POLLIN, 0};
      poll(&entry, 1, static_cast<int>((deadline - now + 999) / 1000));
      continue;
    }
    shownOnScreen = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
    Feed(event);
    std::free(event);
  }
  NoteMapped(x.waits, WarpTo);
}

// Scales and sends only what changed since the last present.
void Present() {
  ShowOnFirstPresent();
  WaitForPut();
  if (x.frame.width != x.width || x.frame.height != x.height) {
    MakeFramebuffer(x.width, x.height);
    MarkScreenChanged();
  }
  ScaledTarget target;
  target.pixels = x.frame.pixels;
  target.pitch = x.frame.pitch;
  target.bytesPerPixel = x.bytesPerPixel;
  target.width = x.frame.width;
  target.height = x.frame.height;
  target.originX = x.layout.originX;
  target.originY = x.layout.originY;
  target.scale = x.layout.scale;
  std::copy(std::begin(x.colors), std::end(x.colors), std::begin(target.colors));
  if (PendingChanges().wholeWindow) {
    BarRect bars[4];
    BarsAround(x.layout, x.frame.width, x.frame.height, bars);
    for (const BarRect& bar : bars) {
      for (int y = bar.y; y < bar.y + bar.height; ++y) {
        uint8_t* row = x.frame.pixels + static_cast<size_t>(y) * x.frame.pitch + bar.x * x.bytesPerPixel;
        for (int i = 0; i < bar.width; ++i) std::memcpy(row + i * x.bytesPerPixel, &x.colors[0], x.bytesPerPixel);
      }
    }
    PresentChanges(MouseDriver, *x.picture, target);
    SendWritten(TargetRect{0, 0, x.frame.width, x.frame.height});
  } else {
    PresentChanges(MouseDriver, *x.picture, target, SendWritten);
  }
  SendSmall();
}

void PointerAt(int windowX, int windowY) {
  x.pointerX = windowX;
  x.pointerY = windowY;
  MovePointer(MouseDriver, PictureCoordinate(windowX, x.layout.originX, x.layout.scale),
              PictureCoordinate(windowY, x.layout.originY, x.layout.scale));
}

// The driver's button of an X button: 1 left, 3 right, 2 middle; -1 for the others.
int ButtonIndex(uint8_t button) {
  switch (button) {
    case 1: return 0;
    case 3: return 1;
    case 2: return 2;
    default: return -1;
  }
}

void SizeChanged(int width, int height) {
  if (width == x.width && height == x.height) return;
  x.width = width;
  x.height = height;
  x.layout = FittedLayout(width, height);
  MarkScreenChanged();
  // The picture moved under the system pointer: the driver follows it now, not at the next motion.
  if (x.pointerInside) {
    PointerAt(x.pointerX, x.pointerY);
    NoteInput(x.waits, true);
  }
}

// Feeds one event to the driver or the key queue, noting input.
void Feed(xcb_generic_event_t* event) {
  const uint8_t type = event->response_type & 0x7F;
  bool input = true;
  switch (type) {
    case XCB_MOTION_NOTIFY: {
      auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
      PointerAt(motion->event_x, motion->event_y);
      break;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
      auto* crossing = reinterpret_cast<xcb_enter_notify_event_t*>(event);
      PointerAt(crossing->event_x, crossing->event_y);
      if (type == XCB_ENTER_NOTIFY) {
        x.pointerInside = true;
      } else if (crossing->mode == XCB_NOTIFY_MODE_NORMAL && crossing->detail != XCB_NOTIFY_DETAIL_INFERIOR) {
        x.pointerInside = false;
      }
      break;
    }
    case XCB_BUTTON_PRESS: {
      auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
      if (press->detail == 4 || press->detail == 5) {
        TurnWheel(MouseDriver, press->detail == 4 ? -1 : 1);  // the driver counts steps away from the user as negative
      } else if (int index = ButtonIndex(press->detail); index >= 0) {
        SetShiftHeld((press->state & XCB_MOD_MASK_SHIFT) != 0);
        PressButton(MouseDriver, static_cast<uint8_t>(index));
      }
      break;
    }
    case XCB_BUTTON_RELEASE: {
      auto* release = reinterpret_cast<xcb_button_release_event_t*>(event);
      const int index = ButtonIndex(release->detail);
      if (index >= 0) {
        ReleaseButton(MouseDriver, static_cast<uint8_t>(index), true);
      } else {
        input = release->detail > 7;  // a wheel step is its press alone
      }
      break;
    }
    case XCB_KEY_PRESS: {
      auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
      QueueTranslatedKey(XkbKeyPress(x.keyboard, press->detail, press->state));
      break;
    }
    case XCB_CLIENT_MESSAGE: {
      auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
      input = message->type == x.atoms.protocols && message->data.data32[0] == x.atoms.deleteWindow;
      if (input) QueueKey(kEscapeKey);  // closing the window leaves as ESC does
      break;
    }
    case XCB_EXPOSE:
      MarkScreenChanged();
      input = false;
      break;
    case XCB_CONFIGURE_NOTIFY: {
      auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
      if (configure->window == x.window) SizeChanged(configure->width, configure->height);
      input = false;
      break;
    }
    default:
      if (TakeXkbEvent(x.keyboard, event)) {
        input = false;
        break;
      }
      if (x.shmCompletion != 0 && type == x.shmCompletion && x.frame.putsInFlight > 0) --x.frame.putsInFlight;
      if (event->response_type == 0) x.frame.putsInFlight = 0;  // a refused put tells no completion
      input = false;
  }
  if (input) NoteInput(x.waits, type != XCB_MOTION_NOTIFY && type != XCB_ENTER_NOTIFY && type != XCB_LEAVE_NOTIFY);
}

bool IsInput(const xcb_generic_event_t* event) {
  switch (event->response_type & 0x7F) {
    case XCB_MOTION_NOTIFY:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_KEY_PRESS:
      return true;
    default:
      return false;
  }
}

// Reads every event that waits, keeping for the next look those that the keep test passes.
void HoldWaiting(bool (*keep)(const xcb_generic_event_t*)) {
  xcb_flush(x.connection);
  for (xcb_generic_event_t* event = xcb_poll_for_event(x.connection); event != nullptr;
       event = xcb_poll_for_event(x.connection)) {
    if (keep(event)) {
      x.held.push_back(event);
    } else {
      std::free(event);
    }
  }
  CheckConnection();
}

// The system pointer onto the centre of the picture's pixel (x, y).
void WarpTo(int16_t px, int16_t py) {
  // Motion already waiting is older than the new position and must not undo it.
  HoldWaiting([](const xcb_generic_event_t* event) { return (event->response_type & 0x7F) != XCB_MOTION_NOTIFY; });
  const WindowLayout& at = x.layout;
  xcb_warp_pointer(x.connection, XCB_NONE, x.window, 0, 0, 0, 0,
                   static_cast<int16_t>(at.originX + px * at.scale + at.scale / 2),
                   static_cast<int16_t>(at.originY + py * at.scale + at.scale / 2));
  xcb_flush(x.connection);
}

// Sleeps until the display has an event for us or waitUs pass (UINT64_MAX: no limit).
void SleepOnDisplay(uint64_t waitUs) {
  xcb_flush(x.connection);
  // Events a reply brought in wait in the connection's queue, where the socket does not show them.
  if (!x.held.empty()) return;
  if (xcb_generic_event_t* queued = xcb_poll_for_queued_event(x.connection); queued != nullptr) {
    x.held.push_back(queued);
    return;
  }
  const int timeoutMs = waitUs == UINT64_MAX ? -1 : static_cast<int>(std::min<uint64_t>((waitUs + 999) / 1000, 60000));
  pollfd entry{x.fd, POLLIN, 0};
  if (poll(&entry, 1, timeoutMs) < 0 && errno != EINTR) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kNoWindowWaitMs));
  }
}

bool DisplayAvailable(std::string& failure) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    failure = "no display is set";
    return false;
  }
  return Connect(failure);
}

void SetTitle(const std::string& title) {
  if (x.window == XCB_NONE) return;
  SetProperty(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, static_cast<uint32_t>(title.size()), title.data());
  SetProperty(x.atoms.netWmName, x.atoms.utf8String, 8, static_cast<uint32_t>(title.size()), title.data());
  xcb_flush(x.connection);
}

bool OpenWindow(const std::string& title, std::string& failure) {
  if (x.window == XCB_NONE) {
    if (!DisplayAvailable(failure)) return false;
    CreateWindow();
  }
  SetTitle(title);
  NoteOpened(x.waits, TakeWaiting, SleepOnDisplay, Present);
  return true;
}

void CloseWindow() {
  if (!x.waits.shown) return;
  if (x.waits.mapped) {
    xcb_unmap_window(x.connection, x.window);
    xcb_flush(x.connection);
  }
  NoteClosed(x.waits);
}

void Poll(bool mayWait) { PollWindow(x.waits, mayWait); }
void Wait() { WaitForWindow(x.waits); }
void DelayMs(uint32_t milliseconds) { DelayInWindow(x.waits, milliseconds); }

void WarpPointer(int16_t px, int16_t py) { WarpOrHold(x.waits, px, py, WarpTo); }

void DiscardInput() {
  if (x.window == XCB_NONE) return;
  for (auto it = x.held.begin(); it != x.held.end();) {
    if (IsInput(*it)) {
      std::free(*it);
      it = x.held.erase(it);
    } else {
      ++it;
    }
  }
  HoldWaiting([](const xcb_generic_event_t* event) { return !IsInput(event); });
}

// With no window manager nobody gives the keyboard back when a game's window closes.
void TakeFocus() {
  if (x.window == XCB_NONE) return;
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(x.connection, x.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_set_input_focus(x.connection, XCB_INPUT_FOCUS_POINTER_ROOT, x.window, XCB_CURRENT_TIME);
  xcb_flush(x.connection);
}

const Backend x11Backend{OpenWindow, CloseWindow,      Poll,     Wait,        DelayMs,
                         WarpPointer, DisplayAvailable, SetTitle, DiscardInput, TakeFocus};
}  // namespace

const Backend& X11Backend() { return x11Backend; }
