// Runs an action when a scope ends, however it ends: the one guard for "undo this on the way out".
#pragma once
#include <utility>

template <class F> class TScopeExit {
  public:
    explicit TScopeExit(F Action) : FAction(std::move(Action)) {}
    ~TScopeExit() { FAction(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

  private:
    F FAction;
};
