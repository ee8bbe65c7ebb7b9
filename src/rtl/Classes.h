// The component model's base pieces: the persistent base class, notifications, the rule for equal values of
// the sorted containers and their error; the streams come along, as every user of one needs the other.
#pragma once
#include "Streams.h"
#include "SysUtils.h"
#include <cstdint>
#include <functional>

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TDuplicates : uint8_t { dupIgnore = 0, dupAccept = 1, dupError = 2 };

class EStringListError : public Exception {
  public:
    using Exception::Exception;
    const wchar_t* ClassName() const override { return L"EStringListError"; }
};

class TPersistent : public TObject {
  public:
    // Copies Source into this object when one of the two knows how; the base knows no pair, so by default
    // every assignment, from null included, raises EConvertError naming the source's class, then this one's.
    virtual void Assign(TPersistent* Source);
    const wchar_t* ClassName() const override { return L"TPersistent"; }
    bool InheritsFrom(TClassId Id) const override {
        return Id == ClassIdOf<TPersistent>() || TObject::InheritsFrom(Id);
    }

  protected:
    // The second chance: Assign asks the source to copy itself into Dest when Dest cannot take it.
    virtual void AssignTo(TPersistent* Dest);

  private:
    [[noreturn]] void AssignError(TPersistent* Source);
};
