#include "core/program_info.h"
