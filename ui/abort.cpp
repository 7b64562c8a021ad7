#include "ui/abort.h"

namespace ui {

void Abort() {
    throw EAbort();
}

}  // namespace ui
