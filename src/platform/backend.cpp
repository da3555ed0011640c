#include "platform/backend.h"

namespace {
const Backend* current = nullptr;
}  // namespace

void UseBackend(const Backend& backend) { current = &backend; }

const Backend& CurrentBackend() { return current != nullptr ? *current : WindowBackend(); }
