#pragma once

#include "framework/gui/library/MsgType.h"
#include "framework/gui/library/Object.h"

#include <string>

namespace Vantor::GLX::Testing {

/// Writes each transaction stage and index that reaches owner as "stage:index ".
inline void LogTransactions(Object& owner, std::string& log) {
  SetDelegate<TransactionMsg>(owner, [&log](Object&, TransactionMsg& msg) {
    log += std::to_string(msg.GetStage()) + ":" + std::to_string(static_cast<int>(msg.GetIndex())) + " ";
    return true;
  });
}

}  // namespace Vantor::GLX::Testing
