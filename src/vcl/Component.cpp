// Component ownership.
#include "Component.h"
#include <algorithm>

// A component enters its owner's list when built and leaves it when destroyed, so an owner's
// destructor can delete from the back until the list is empty.
TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
    if (FOwner)
        FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
    while (!FComponents.empty())
        delete FComponents.back(); // removes itself from the list
    if (FOwner) {
        auto& list = FOwner->FComponents;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

// Searches direct components only, not theirs in turn; of equal names the earliest added wins.
TComponent* TComponent::FindComponent(const String& AName) const {
    for (TComponent* c : FComponents)
        if (c->Name == AName)
            return c;
    return nullptr;
}
