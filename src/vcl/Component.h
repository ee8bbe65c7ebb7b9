// Components and their ownership: a component owns the components created with it as owner and destroys
// them, last created first.
#pragma once
#include "Classes.h"
#include <cstdint>
#include <vector>

class TComponent : public TPersistent {
  public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    const wchar_t* ClassName() const override { return L"TComponent"; }

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents[size_t(Index)]; }
    TComponent* FindComponent(const String& AName) const;

    String Name;
    intptr_t Tag = 0;

  private:
    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
};
