#include "platform/graph.h"

uint8_t Frame[kScreenHeight][kScreenWidth];

const void* EgaVgaDriverProc() { return nullptr; }
int16_t RegisterBGIdriver(const void*) { return 0; }
void InitGraph(int16_t&, int16_t&, const std::string&) {}
void CloseGraph() {}
bool GraphicsActive() { return false; }
void SetGraphTitle(const std::string&) {}
int16_t GetMaxColor() { return 15; }
int16_t GetMaxX() { return kScreenWidth - 1; }
int16_t GetMaxY() { return kScreenHeight - 1; }
void SetColor(int16_t) {}
int16_t GetColor() { return 0; }
void Line(int32_t, int32_t, int32_t, int32_t) {}
void PutPixel(int32_t, int32_t, int16_t) {}
uint8_t GetPixel(int32_t, int32_t) { return 0; }
void OutTextXY(int32_t, int32_t, std::string_view) {}
void SetFillStyle(int16_t, int16_t) {}
void Bar(int32_t, int32_t, int32_t, int32_t) {}
void Rectangle(int32_t, int32_t, int32_t, int32_t) {}
uint16_t ImageSize(int32_t, int32_t, int32_t, int32_t) { return 0; }
void GetImage(int32_t, int32_t, int32_t, int32_t, void*) {}
void PutImage(int32_t, int32_t, const void*, int16_t) {}
void ResetGraphics() {}
