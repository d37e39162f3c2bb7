#include "high/High.h"
#include "low/views/Panel.h"
