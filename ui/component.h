#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/forward.h"

namespace ui {

// Root of everything a handler may receive as Sender.
class TObject {
  public:
    virtual ~TObject() = default;
};

// A named part of a design with an owner. The owner destroys what it owns when it is destroyed
// (newest first), so a form takes its whole design with it. A component destroyed on its own
// first leaves its owner's list. Create components with `new T(owner)`: the owner holds them.
class TComponent : public TObject {
  public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Owned components in the order they were created.
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(index); }
    TComponent* FindComponent(std::string_view name) const;

    // Tells every owned component, in creation order, that the design is complete, after
    // telling this one. Components that act on their settings only once all are read override
    // Loaded.
    void FinishLoading();

  protected:
    virtual void Loaded() {}
    // Destroys the owned components now, newest first (forms do it while still whole).
    void DestroyComponents();

  private:
    TComponent* owner_;
    std::string name_;
    std::vector<TComponent*> components_;
};

}  // namespace ui
