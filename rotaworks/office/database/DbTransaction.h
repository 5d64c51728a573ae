// The transaction guard of the shared database layer, under the office program's name.
#pragma once

#include "DbStatement.h"

namespace rotaworks {

using tallydb::TDbTransaction;

} // namespace rotaworks
