#pragma once
// The page-navigation engine that every multi-page sequence of the wizard
// runs on. A page ends with a raw result (the identifier of the button that
// closed it, or -1 when it could not run); the engine maps that result to a
// navigation code and moves a one-based page index. Pages are numbered 1 to
// N; index 0 stands before the first page and N + 1 after the last.
#include "platform/dialog.h"  // kIdOk (Next or OK) and kIdCancel

// Navigation codes.
constexpr int kNavigateError = -1;
constexpr int kNavigateCancel = 0;
constexpr int kNavigateNext = 1;
constexpr int kNavigateBack = 2;

// Button identifiers that every sequence of the wizard uses, besides kIdOk
// and kIdCancel of the dialog runtime.
constexpr int kIdError = -1;
constexpr int kIdBack = 412;

// Stores the four identifiers that MapDialogResult compares against. They are
// process-wide: every sequence sets them before it starts.
void SetNavigationIds(int errorId, int cancelId, int nextId, int backId);

// The navigation code of a raw page result: -1 for the error identifier, 0 for
// cancel, 1 for next, 2 for back (tested in that order); any other value is
// returned unchanged.
int MapDialogResult(int rawResult);

// Places the index of a sequence that is being entered: an index already
// within 1..pageCount stays; otherwise entry code 1 puts it before the first
// page (0) and entry code 2 after the last (pageCount + 1). Other entry codes
// leave it alone.
void ClampPage(int entryCode, int pageCount, int* pageIndex);

// Moves the index by one navigation step and says whether a page is to be
// shown. Cancel and error leave the index alone and answer false; next adds
// one, back subtracts one, any other code leaves the index; the answer is then
// whether the index lies within 1..pageCount.
bool StepPage(int code, int pageCount, int* pageIndex);
