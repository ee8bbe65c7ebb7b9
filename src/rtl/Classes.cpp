// The persistent base's refusal to assign.
#include "Classes.h"

void TPersistent::Assign(TPersistent* Source) {
    if (Source != nullptr)
        Source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) {
    // The destination raises the error, so its own class name fills the second placeholder and the
    // source's the first: "Cannot assign a TIntList to a TPersistent".
    Dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* Source) {
    const String sourceName = Source != nullptr ? Source->ClassName() : L"nil";
    throw EConvertError(Format(L"Cannot assign a %s to a %s", {sourceName, String(ClassName())}));
}
