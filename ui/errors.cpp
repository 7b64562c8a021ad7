#include "ui/errors.h"

namespace ui {

void Abort() {
    throw EAbort();
}

}  // namespace ui
