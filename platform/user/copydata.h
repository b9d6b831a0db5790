// The record of WM_COPYDATA: a number and a block of bytes. Here it only
// travels between windows of one process.
#pragma once

#include "platform/base/types.h"

struct COPYDATASTRUCT {
  DWORD_PTR dwData;
  DWORD cbData;
  LPVOID lpData;
};
