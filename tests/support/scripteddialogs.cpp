#include "support/scripteddialogs.h"
