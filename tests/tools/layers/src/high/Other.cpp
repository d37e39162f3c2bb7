#include "high/High.h"
#include "side/Side.h"
