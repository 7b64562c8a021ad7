#pragma once

// Declarations only, so headers that merely point to each other need not include each other.

namespace ui {

class TObject;
class TComponent;
class TControl;
class TWinControl;
class TForm;
class TApplication;
class TTimer;

}  // namespace ui
