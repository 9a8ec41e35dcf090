// Window objects: creation against the parent's rectangle, the tree and its
// destruction, the current window, the root window, title providers, class
// set-up and the fatal stops.
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "win_fixture.h"

namespace {

using win_testing::Win;

// A class that logs every message it gets, then behaves as the default.
std::vector<std::pair<std::int16_t, win_obj*>> msg_log;
// Windows keep a pointer to their class, so this object has to outlive the windows made from it.
// At namespace scope it also lets log_proc and all tests of the fixture share one class.
win_cls log_class;

// Logs before it forwards, so a message is on record even if the default handling frees the
// window. The answer of win_defproc is passed on unchanged, which lets the tests check default
// behaviour through this class.
std::int16_t log_proc(win_msg* msg) {
    msg_log.emplace_back(msg->code, msg->win);
    return win_defproc(msg);
}

// Starts the window system with a root window and a logging class. The root belongs to win_null(),
// not to log_class, so its own messages never appear in msg_log and the tests can count those of
// their windows alone.
class Objects : public Win {
protected:
    void SetUp() override {
        Win::SetUp();
        // The log is a global and would otherwise carry entries, with pointers to freed windows,
        // from one test into the next.
        msg_log.clear();
        // Zeroing drops the inited mark and any attributes a former test left, so the set-up below
        // starts from a blank class.
        log_class = win_cls{};
        win_start();
        win_clsinit(&log_class);
        // Has to follow win_clsinit: the set-up installs a default handler of its own, and the
        // logging one replaces it.
        log_class.proc = log_proc;
    }

    // Takes 1-based, inclusive screen coordinates in the order top, bottom, left, right, even for
    // a child window. A failure is reported with EXPECT because ASSERT cannot be used in a
    // function that returns a value; the caller then gets whatever win_create left in w.
    win_obj* make(std::int16_t top, std::int16_t bottom, std::int16_t left, std::int16_t right,
                  win_obj* parent = nullptr, const char* title = nullptr) {
        win_obj* w = nullptr;
        EXPECT_EQ(win_create(&w, &log_class, top, bottom, left, right, title, 0, parent), 0);
        return w;
    }

    // Destroy messages in the order they were sent.
    std::vector<win_obj*> destroyed() const {
        // The windows in this list may already be freed. Their pointers serve as identities to
        // compare and must not be dereferenced.
        std::vector<win_obj*> v;
        for (const auto& [code, w] : msg_log)
            if (code == win_msg_destroy) v.push_back(w);
        return v;
    }
};

// Checks the state win_start leaves behind: the geometry of the root, the console variables that
// mirror it, and the hooks. The stored rectangle is 0-based with sizes, so 25 rows by 80 columns
// start at 0, 0.
TEST_F(Objects, StartMakesTheRootWindowCurrentOverTheWholeScreen) {
    ASSERT_NE(win_root, nullptr);
    EXPECT_EQ(win_current, win_root);
    EXPECT_EQ(win_count, 1);
    EXPECT_EQ(win_root->cls, win_null());
    EXPECT_EQ(win_root->parent, nullptr);
    EXPECT_EQ(win_root->top, 0);
    EXPECT_EQ(win_root->rows, 25);
    EXPECT_EQ(win_root->left, 0);
    EXPECT_EQ(win_root->cols, 80);
    // The console cursor (last row, where the shell left it) is kept, not moved.
    EXPECT_EQ(win_root->currow, 24);
    EXPECT_EQ(win_root->curcol, 0);
    EXPECT_EQ(vid_row, 24);
    EXPECT_EQ(vid_top, 0);
    EXPECT_EQ(vid_height, 25);
    EXPECT_EQ(vid_width, 80);
    // The teardown is registered by win_start itself, which is how jmp_term later reaches it
    // without knowing about windows.
    EXPECT_EQ(jmp_exithook, win_rootfree);
    EXPECT_EQ(win_defptr, win_defproc);
    EXPECT_EQ(win_null()->proc, win_nullproc);
    EXPECT_EQ(win_null()->attr, 7);
}

// Uses the plain fixture because Objects would already have called win_start, and the cursor must
// be moved before that. vid_goto counts from 1 while the stored cursor counts from 0, hence 6, 41
// becomes 5, 40.
TEST_F(Win, TheRootWindowKeepsTheCursorWhereverItStands) {
    vid_goto(6, 41);
    win_start();
    EXPECT_EQ(win_root->currow, 5);
    EXPECT_EQ(win_root->curcol, 40);
    EXPECT_EQ(vid_row, 5);
    EXPECT_EQ(vid_col, 40);
}

// Follows the conversion from inclusive edges to origin and size: rows 6 to 8 give top 5 and 8 - 6
// + 1 = 3 rows, columns 11 to 20 give left 10 and 10 columns. The position stays relative to the
// screen, not to the parent.
TEST_F(Objects, CreateStoresGeometryZeroBasedAndLinksNewestFirst) {
    win_obj* p = make(5, 15, 10, 50);
    msg_log.clear();
    win_obj* a = make(6, 8, 11, 20, p, "Alpha");
    win_obj* b = make(9, 14, 21, 49, p);
    EXPECT_EQ(a->top, 5);
    EXPECT_EQ(a->rows, 3);
    EXPECT_EQ(a->left, 10);
    EXPECT_EQ(a->cols, 10);
    EXPECT_STREQ(a->title.get(), "Alpha");
    EXPECT_EQ(b->title, nullptr);
    EXPECT_EQ(p->parent, win_root);
    EXPECT_EQ(win_root->child.get(), p);
    // A new child goes to the head of the list, so b, made last, is reached first and leads on to
    // a.
    EXPECT_EQ(p->child.get(), b);
    EXPECT_EQ(b->next.get(), a);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(a->parent, p);
    // The root, p, a and b: the root counts too.
    EXPECT_EQ(win_count, 4);
    // Each new window hears create, then start.
    const std::vector<std::pair<std::int16_t, win_obj*>> want = {
        {win_msg_create, a}, {win_msg_start, a}, {win_msg_create, b}, {win_msg_start, b}};
    EXPECT_EQ(msg_log, want);
}

TEST_F(Objects, TheTitleIsACopy) {
    char text[] = "Orders";
    win_obj* w = make(2, 4, 2, 20, nullptr, text);
    // If the window had kept the caller's pointer, its title would now read "Xrders".
    text[0] = 'X';
    EXPECT_STREQ(w->title.get(), "Orders");
}

struct Rect {
    std::int16_t top, bottom, left, right;
    bool accepted;
};

// Both edges belong to the parent, so a child may cover it exactly, and one cell beyond on one
// side is enough for a refusal. The coordinates are those of the screen: row 1 would be outside
// this parent, not its first row.
TEST_F(Objects, RectanglesAreCheckedAgainstTheParent) {
    // Parent covers screen rows 5-15 and columns 10-50.
    win_obj* p = make(5, 15, 10, 50);
    const Rect cases[] = {
        {5, 15, 10, 50, true},    // the parent's whole area
        {6, 6, 11, 11, true},     // one cell
        {4, 15, 10, 50, false},   // starts one row above
        {5, 16, 10, 50, false},   // ends one row below
        {5, 15, 9, 50, false},    // starts one column left
        {5, 15, 10, 51, false},   // ends one column past the last
        {8, 7, 10, 50, false},    // upside down
        {5, 15, 30, 29, false},   // left past right
        {0, 15, 10, 50, false},
        {-3, -1, 10, 50, false},
    };
    for (const Rect& r : cases) {
        SCOPED_TRACE(testing::Message() << r.top << "-" << r.bottom << " x " << r.left << "-"
                                        << r.right);
        // A non-null marker, needed to tell "left alone" from "set to null". A refused rectangle
        // must leave the output pointer untouched, unlike a failed allocation of the window
        // record, which sets it to null.
        win_obj* sentinel = win_root;
        win_obj* out = sentinel;
        const std::uint16_t count = win_count;
        const std::int16_t rc =
            win_create(&out, &log_class, r.top, r.bottom, r.left, r.right, nullptr, 0, p);
        if (r.accepted) {
            EXPECT_EQ(rc, 0);
            ASSERT_NE(out, sentinel);
            EXPECT_EQ(p->child.get(), out);
            EXPECT_EQ(win_count, count + 1);
            // Removes the accepted window again, so that the next case starts with the same count
            // and an empty parent.
            EXPECT_EQ(win_destroy(out), 0);
        } else {
            EXPECT_EQ(rc, -1);
            EXPECT_EQ(out, sentinel);
            EXPECT_EQ(win_count, count);
        }
    }
}

// With a null parent the limits are those of the root window: 25 by 80 fits exactly, while row 26
// or column 81 is refused.
TEST_F(Objects, NoParentMeansTheRootWindow) {
    win_obj* w = make(1, 25, 1, 80);
    EXPECT_EQ(w->parent, win_root);
    win_obj* out = nullptr;
    EXPECT_EQ(win_create(&out, &log_class, 1, 26, 1, 80, nullptr, 0, nullptr), -1);
    EXPECT_EQ(win_create(&out, &log_class, 1, 25, 1, 81, nullptr, 0, nullptr), -1);
    EXPECT_EQ(out, nullptr);
}

// With the root gone there is no rectangle left to compare with, so the refusals must come from
// the order of the edges alone: 3 is below 2, and 10 is right of 9.
TEST_F(Objects, UpsideDownIsRefusedEvenWithoutAnyParent) {
    win_current = nullptr;
    ASSERT_EQ(win_rootfree(), 0);
    ASSERT_EQ(win_root, nullptr);
    // The root is null here and cannot serve as the marker, so the probe does. Repeated calls to
    // win_probe hand out the same window, which is why the address can be compared afterwards.
    win_obj* out = win_probe(&log_class, 0);
    EXPECT_EQ(win_create(&out, &log_class, 3, 2, 1, 10, nullptr, 0, nullptr), -1);
    EXPECT_EQ(win_create(&out, &log_class, 1, 2, 10, 9, nullptr, 0, nullptr), -1);
    EXPECT_EQ(out, win_probe(&log_class, 0));
    EXPECT_EQ(win_count, 0);
}

// Two rules combine: children go before their parent, and among siblings the newest goes first.
// Under p that is b, preceded by b1, then a, preceded by a2 and a1, and finally p itself. Six of
// eight windows go; the root and other remain.
TEST_F(Objects, DestroyTakesTheNewestSubtreeFirstAndTheParentLast) {
    win_obj* p = make(2, 20, 2, 70);
    win_obj* a = make(3, 10, 3, 30, p);
    win_obj* a1 = make(4, 9, 4, 29, a);
    win_obj* a2 = make(4, 9, 4, 29, a);
    win_obj* b = make(11, 19, 3, 60, p);
    win_obj* b1 = make(12, 18, 4, 59, b);
    win_obj* other = make(21, 24, 2, 70);
    ASSERT_EQ(win_count, 8);
    msg_log.clear();

    EXPECT_EQ(win_destroy(p), 0);
    const std::vector<win_obj*> want = {b1, b, a2, a1, a, p};
    EXPECT_EQ(destroyed(), want);
    EXPECT_EQ(win_count, 2);
    // p is unlinked; its sibling stays.
    EXPECT_EQ(win_root->child.get(), other);
    EXPECT_EQ(other->next, nullptr);
}

// The list reads c, b, a before the call. Taking b out must join c to a and keep a alive, although
// a was reached through b.
TEST_F(Objects, DestroyUnlinksFromTheMiddleOfTheList) {
    win_obj* a = make(2, 3, 2, 10);
    win_obj* b = make(4, 5, 2, 10);
    win_obj* c = make(6, 7, 2, 10);
    EXPECT_EQ(win_destroy(b), 0);
    EXPECT_EQ(win_root->child.get(), c);
    EXPECT_EQ(c->next.get(), a);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(win_count, 3);
}

// A window can be destroyed when neither it nor a descendant is current. Refusals must leave the
// links and the count as they were and send no destroy message, since a half-destroyed tree could
// not be put back.
TEST_F(Objects, TheCurrentWindowAndItsAncestorsAreNotDestroyed) {
    win_obj* p = make(2, 20, 2, 70);
    win_obj* c = make(3, 10, 3, 30, p);
    win_select(c);
    msg_log.clear();
    EXPECT_EQ(win_destroy(c), -1);
    // The current window's parent would take it along: refused as well,
    // before anything changes.
    EXPECT_EQ(win_destroy(p), -1);
    EXPECT_EQ(win_destroy(win_root), -1);
    EXPECT_EQ(win_count, 3);
    EXPECT_EQ(p->child.get(), c);
    EXPECT_EQ(win_root->child.get(), p);
    EXPECT_TRUE(destroyed().empty());
    EXPECT_EQ(win_destroy(nullptr), -1);

    win_select(nullptr);  // back to the root window
    EXPECT_EQ(win_current, win_root);
    EXPECT_EQ(win_destroy(p), 0);
    EXPECT_EQ(win_count, 1);
}

// The probe stands in for a window when a class is asked something. It is not counted and not in
// the tree, so destroying it has to be refused.
TEST_F(Objects, TheProbeWindowIsNeverDestroyed) {
    win_obj* probe = win_probe(&log_class, 0);
    EXPECT_EQ(win_destroy(probe), -1);
    EXPECT_EQ(win_count, 1);
    EXPECT_TRUE(destroyed().empty());
}

// The cursor lives in the vid variables while a window is current and is stored in the window when
// another one is selected. Rows 5 to 10 and columns 10 to 30 become top 4, height 6, left 9 and
// width 21, with 20 as the last column inside the window.
TEST_F(Objects, SelectSwitchesTheConsoleWindowAndKeepsEachCursor) {
    win_obj* w = make(5, 10, 10, 30);
    EXPECT_EQ(win_select(w), 0);
    EXPECT_EQ(win_cur(), w);
    EXPECT_EQ(win_curcls(), &log_class);
    win_obj* got = nullptr;
    EXPECT_EQ(win_getcur(&got), 0);
    EXPECT_EQ(got, w);
    // The whole window, border included; a window never current starts top left.
    EXPECT_EQ(vid_top, 4);
    EXPECT_EQ(vid_height, 6);
    EXPECT_EQ(vid_left, 9);
    EXPECT_EQ(vid_width, 21);
    EXPECT_EQ(vid_lastcol, 20);
    EXPECT_EQ(vid_row, 0);
    EXPECT_EQ(vid_col, 0);
    int r = -1, c = -1;
    plat_get_cursor(&r, &c);
    EXPECT_EQ(r, 4);
    EXPECT_EQ(c, 9);

    // In 0-based window cells this is 2, 6. Adding the window's origin 4, 9 gives the hardware
    // position 6, 15 checked after the window is selected again.
    vid_goto(3, 7);
    win_select(win_root);
    EXPECT_EQ(w->currow, 2);
    EXPECT_EQ(w->curcol, 6);
    EXPECT_EQ(vid_top, 0);
    EXPECT_EQ(vid_width, 80);
    EXPECT_EQ(vid_row, 24);  // where the root window was left
    EXPECT_EQ(vid_col, 0);

    win_select(w);
    EXPECT_EQ(vid_row, 2);
    EXPECT_EQ(vid_col, 6);
    plat_get_cursor(&r, &c);
    EXPECT_EQ(r, 6);
    EXPECT_EQ(c, 15);

    // Selecting the current window again changes nothing.
    vid_goto(1, 1);
    // The stored cursor is still 2, 6 while the live one is 0, 0. Saving here would turn currow
    // into 0, and reloading would turn vid_row into 2, so the two checks below rule out both.
    win_select(w);
    EXPECT_EQ(w->currow, 2);
    EXPECT_EQ(vid_row, 0);
}

// The teardown also removes the current window, which win_destroy would refuse. Silent refers to
// the console: the windows still get their destroy messages, three of them, as the root does not
// report to this log.
TEST_F(Objects, RootTeardownFreesEveryLiveWindowSilently) {
    win_obj* a = make(2, 20, 2, 70);
    make(3, 10, 3, 30, a);
    make(21, 24, 2, 70);
    win_select(a);
    ASSERT_EQ(win_count, 4);
    msg_log.clear();
    EXPECT_EQ(win_rootfree(), 0);
    EXPECT_EQ(win_count, 0);
    EXPECT_EQ(win_current, nullptr);
    EXPECT_EQ(win_root, nullptr);
    EXPECT_EQ(destroyed().size(), 3u);
    EXPECT_EQ(plat_test_transcript(), "");
}

TEST_F(Objects, ShutdownThroughTheFrameRunsTheTeardown) {
    make(2, 20, 2, 70);
    make(3, 10, 3, 30);
    // Runs the registered exit hook and leaves it cleared, so a further shutdown finds no teardown
    // to repeat.
    jmp_term();
    EXPECT_EQ(win_count, 0);
    EXPECT_EQ(win_root, nullptr);
    EXPECT_EQ(jmp_exithook, nullptr);
    EXPECT_EQ(plat_test_transcript(), "");
}

// ---- title providers --------------------------------------------------------------

std::vector<std::pair<std::uintptr_t, std::int16_t>> ttl_calls;

// Leaves the slot unwritten, which means that the provider offers no text for that code.
void ttl_fn(std::uintptr_t ctx, std::int16_t code, const char** slot) {
    ttl_calls.emplace_back(ctx, code);
    (void)slot;
}

// Arming is a one-shot: creating a window takes the provider over and resets all three fields of
// win_nextttl. The 0 marks the context as not owned, so a plain number such as 1234 is acceptable
// and is never freed.
TEST_F(Objects, AnArmedProviderGoesToTheNextWindowOnly) {
    win_setttl(ttl_fn, 1234, 0);
    EXPECT_EQ(win_nextttl.fn, ttl_fn);
    win_obj* a = make(2, 5, 2, 30);
    win_obj* b = make(6, 9, 2, 30);
    ASSERT_NE(a->ttl, nullptr);
    EXPECT_EQ(a->ttl->fn, ttl_fn);
    EXPECT_EQ(a->ttl->ctx, 1234u);
    EXPECT_EQ(a->flags & win_flg_ownctx, 0u);
    EXPECT_EQ(b->ttl, nullptr);
    EXPECT_EQ(win_nextttl.fn, nullptr);
    EXPECT_EQ(win_nextttl.ctx, 0u);
    EXPECT_EQ(win_nextttl.owned, 0);
}

TEST_F(Objects, AnOwnedContextIsFreedWithItsWindow) {
    // Under the address sanitizer a leak or a second free fails the run.
    const std::uintptr_t ctx = win_ctxalloc(32);
    ASSERT_NE(ctx, 0u);
    // The 1 hands ownership over: from here on the context must not be freed by the caller unless
    // the owned flag is cleared first.
    win_setttl(ttl_fn, ctx, 1);
    win_obj* w = nullptr;
    ASSERT_EQ(win_create(&w, &log_class, 2, 5, 2, 30, "T", 0x10, nullptr), 0);
    // The ownership bit is added to the caller's flags and does not replace them.
    EXPECT_EQ(w->flags, 0x10u | win_flg_ownctx);
    EXPECT_EQ(win_destroy(w), 0);

    // Replacing an armed owned context before any window took it frees it.
    win_setttl(ttl_fn, win_ctxalloc(8), 1);
    win_setttl(ttl_fn, win_ctxalloc(8), 1);
    make(2, 5, 2, 30);
    EXPECT_EQ(win_rootfree(), 0);
}

// The flag is read when the window is destroyed, not when it is created, so clearing it in between
// moves the duty to free the context back to the caller.
TEST_F(Objects, ClearingTheOwnedFlagHandsTheContextBack) {
    const std::uintptr_t ctx = win_ctxalloc(16);
    win_setttl(ttl_fn, ctx, 1);
    win_obj* w = make(2, 5, 2, 30);
    w->flags &= ~win_flg_ownctx;
    EXPECT_EQ(win_destroy(w), 0);
    win_ctxfree(ctx);  // still ours: no double free
}

// Depends on the order of allocations in win_create: first the window record, then the title copy,
// then the provider record. The number given to plat_test_fail_alloc picks which of them fails, so
// a new allocation in between would shift these cases.
TEST_F(Objects, FailedAllocationsInCreate) {
    // Record: refused, none stored, nothing counted.
    win_obj* out = win_root;
    plat_test_fail_alloc(1);
    EXPECT_EQ(win_create(&out, &log_class, 2, 5, 2, 30, "Title", 0, nullptr), -1);
    // Other than for a refused rectangle, the output pointer is overwritten with null here.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(win_count, 1);
    EXPECT_TRUE(msg_log.empty());

    // Title copy: the window has none.
    plat_test_fail_alloc(2);
    ASSERT_EQ(win_create(&out, &log_class, 2, 5, 2, 30, "Title", 0, nullptr), 0);
    EXPECT_EQ(out->title, nullptr);
    EXPECT_EQ(win_count, 2);

    // Provider record: no provider, the armed one is gone all the same and an
    // owned context is not lost.
    win_setttl(ttl_fn, win_ctxalloc(8), 1);
    // Set after win_ctxalloc has returned, so that the context's own allocation is not counted and
    // the third one is the provider record.
    plat_test_fail_alloc(3);
    ASSERT_EQ(win_create(&out, &log_class, 2, 5, 2, 30, "Title", 0, nullptr), 0);
    EXPECT_STREQ(out->title.get(), "Title");
    EXPECT_EQ(out->ttl, nullptr);
    // The owned bit must stay clear as well, for the window holds no provider whose context it
    // could free.
    EXPECT_EQ(out->flags, 0u);
    EXPECT_EQ(win_nextttl.fn, nullptr);
    win_obj* next = nullptr;
    ASSERT_EQ(win_create(&next, &log_class, 2, 5, 2, 30, nullptr, 0, nullptr), 0);
    EXPECT_EQ(next->ttl, nullptr);
}

// ---- classes, probe, metrics, attributes ---------------------------------------------

TEST_F(Objects, ClassSetUpHappensOnce) {
    // The odd value 0x55 shows that the first set-up overwrites what was in the class. win_clsneed
    // answers 1 when it did the work and 0 when the class was ready, and in the second case 0x1E
    // survives.
    win_cls c{};
    c.attr = 0x55;
    EXPECT_EQ(win_clsneed(&c), 1);
    EXPECT_EQ(c.proc, win_defproc);
    EXPECT_EQ(c.attr, 0);
    EXPECT_EQ(c.word1, 1);
    EXPECT_EQ(c.word2, 0);
    EXPECT_NE(c.inited, 0);
    c.attr = 0x1E;
    EXPECT_EQ(win_clsneed(&c), 0);
    EXPECT_EQ(c.attr, 0x1E);
    EXPECT_EQ(win_clschk(&c), &c);

    // The standard classes keep what the first set-up gave them, even when
    // the adapter changes in between.
    win_stdinit();
    // A copy, not a pointer, since the comparison needs the values from before the adapter
    // changed.
    win_cls before = *win_std2();
    plat_test_set_mono(true);
    vid_init();
    win_stdinit();
    EXPECT_EQ(win_std2()->attr, before.attr);
    // The colour value. A class set up on monochrome would have 0x07 here.
    EXPECT_EQ(win_std2()->bdrattr, 0x3F);
    EXPECT_EQ(win_std2()->proc, before.proc);
    EXPECT_EQ(win_clsneed(win_std2()), 0);
}

// Compares each pair once by starting j after i. A shared handler would make two classes
// indistinguishable by their proc.
TEST_F(Objects, StandardClassesHaveHandlersOfTheirOwn) {
    win_stdinit();
    win_cls* classes[] = {win_std1(), win_std2(), win_std3(), win_std4(), win_std5(),
                          win_std6(), win_std7(), win_std8(), win_std9(), win_std10()};
    for (int i = 0; i < 10; ++i)
        for (int j = i + 1; j < 10; ++j) EXPECT_NE(classes[i]->proc, classes[j]->proc);
}

struct MetricCase {
    std::int16_t arg;
    std::int16_t boxed;
    std::int16_t root;
};

// Asks classes for their metrics through the probe, so no window has to be created. A class with
// just the default handler answers like the standard ones, the root class has its own column, and
// codes outside the table, such as -1 and 200, give 0.
TEST_F(Objects, MetricsThroughTheProbe) {
    win_stdinit();
    win_cls plain{};
    win_clsinit(&plain);
    win_cls* boxed[] = {win_std1(), win_std2(), win_std3(), win_std4(), win_std5(), win_std6(),
                        win_std7(), win_std8(), win_std9(), win_std10(), &plain};
    const MetricCase cases[] = {{0, 2, 1}, {1, 4, 1}, {2, 2, 0}, {3, 6, 0},  {4, 1, 0},
                                {5, 3, 0}, {6, 0, 0}, {9, 0, 0}, {-1, 0, 0}, {200, 0, 0}};
    for (const MetricCase& m : cases) {
        SCOPED_TRACE(m.arg);
        for (win_cls* cls : boxed)
            EXPECT_EQ(win_send(win_probe(cls, 0), win_msg_metric, m.arg), m.boxed);
        EXPECT_EQ(win_send(win_probe(win_null(), 0), win_msg_metric, m.arg), m.root);
    }
    win_obj* probe = win_probe(win_std3(), 0x20);
    EXPECT_EQ(probe->cls, win_std3());
    EXPECT_EQ(probe->flags, 0x20u);
    EXPECT_EQ(probe->rows, 0);
    EXPECT_EQ(probe->cols, 0);
}

// Codes 1 and 2 give the 25 rows and 80 columns of the screen. Codes without a value, 0 and -1
// among them, answer 0 and do not fail.
TEST_F(Objects, ScreenValues) {
    const std::pair<std::int16_t, std::int16_t> cases[] = {
        {1, 25}, {2, 80}, {3, 1}, {4, 1}, {5, 0},  {6, 0},  {7, 3},  {8, 1},
        {9, 0},  {10, 1}, {13, 1}, {16, 1}, {17, 0}, {0, 0}, {-1, 0}};
    for (const auto& [code, value] : cases) EXPECT_EQ(win_scrval(code), value) << code;
}

TEST_F(Objects, UnhandledCodesAnswerZero) {
    win_obj* w = make(2, 5, 2, 30);
    for (std::int16_t code : {0, 1, 2, 7, 9, 10, 11, 18, 100, -5})
        EXPECT_EQ(win_send0(w, code), 0) << code;
}

// Answers of a class: border, client, highlight, reverse, alternate, marking.
struct Attrs {
    // The order has to match the braces in answers() and the format in PrintTo, because the fields
    // are filled and printed by position.
    std::int16_t bdr, attr, hi, rev, alt, mark;
    bool operator==(const Attrs&) const = default;
};

// One probe serves all six questions. It must not be kept beyond the call, since the next
// win_probe reuses the same window for another class.
Attrs answers(win_cls* cls) {
    win_obj* p = win_probe(cls, 0);
    return {win_send0(p, win_msg_bdrattr), win_send0(p, win_msg_attr),
            win_send0(p, win_msg_hiattr),  win_send0(p, win_msg_revattr),
            win_send0(p, win_msg_altattr), win_send0(p, win_msg_markattr)};
}

// Found by GoogleTest through the argument's namespace, so a mismatch shows hex attributes and not
// raw bytes. Even six negative values, at 8 digits each with 5 spaces, take 53 characters and fit
// the buffer.
void PrintTo(const Attrs& a, std::ostream* os) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02X %02X %02X %02X %02X %02X", a.bdr, a.attr, a.hi, a.rev,
                  a.alt, a.mark);
    *os << buf;
}

// An attribute has the background in its high half and the foreground in the low one. From 0x4F,
// highlight keeps background 4 and changes F to 9, giving 0x49; reverse puts the 4 on black, 0x04;
// marking sets the foreground to 4, 0x44. The alternate follows the highlight.
TEST_F(Objects, DerivedAttributesOnColour) {
    win_cls red{};
    win_clsinit(&red);
    red.attr = 0x4F;
    EXPECT_EQ(answers(&red), (Attrs{0x00, 0x4F, 0x49, 0x04, 0x49, 0x44}));
    EXPECT_EQ(answers(win_null()), (Attrs{0x00, 0x07, 0x0F, 0x70, 0x0F, 0x04}));

    // Every branch of the highlight rule.
    const std::pair<std::uint8_t, std::int16_t> hi[] = {
        {0x70, 0x7F}, {0x7F, 0x79}, {0x1F, 0x19}, {0x0F, 0x09}, {0x17, 0x1F}, {0x00, 0x0F}};
    for (const auto& [client, want] : hi) {
        // In these cases a foreground of F turns into 9, since it cannot get brighter, and the
        // others turn into F: 0x1F gives 0x19, 0x17 gives 0x1F.
        red.attr = client;
        EXPECT_EQ(win_send0(win_probe(&red, 0), win_msg_hiattr), want) << int(client);
    }
    // Reverse: the background (blink bit dropped) on black, or the
    // foreground (intensity bit dropped) as background.
    const std::pair<std::uint8_t, std::int16_t> rev[] = {
        {0xF4, 0x07}, {0x9E, 0x01}, {0x10, 0x01}, {0x0C, 0x40}, {0x07, 0x70}, {0x00, 0x00}};
    for (const auto& [client, want] : rev) {
        // Two cases by background: 0x9E has 9, which without the blink bit is 1, giving 0x01. 0x0C
        // has a black background, so its foreground C loses the intensity bit and moves up, giving
        // 0x40.
        red.attr = client;
        EXPECT_EQ(win_send0(win_probe(&red, 0), win_msg_revattr), want) << int(client);
    }
    // Bytes the class sets win over derivation.
    red.attr = 0x4F;
    // A zero byte means "derive it". With the highlight set to 0x2E the alternate, still zero,
    // follows it to 0x2E, until it gets a value of its own below.
    red.hiattr = 0x2E;
    red.revattr = 0x61;
    EXPECT_EQ(answers(&red), (Attrs{0x00, 0x4F, 0x2E, 0x61, 0x2E, 0x44}));
    red.altattr = 0x5A;
    EXPECT_EQ(win_send0(win_probe(&red, 0), win_msg_altattr), 0x5A);

    win_stdinit();
    EXPECT_EQ(answers(win_std1()), (Attrs{0x70, 0x7F, 0x79, 0x07, 0x79, 0x74}));
    EXPECT_EQ(answers(win_std2()), (Attrs{0x3F, 0x30, 0x31, 0x1F, 0x71, 0x34}));
    EXPECT_EQ(answers(win_std3()), (Attrs{0xF4, 0x70, 0x7F, 0x07, 0x7F, 0x74}));
    EXPECT_EQ(answers(win_std10()), (Attrs{0x04, 0x4F, 0x49, 0x04, 0x49, 0x44}));
}

TEST_F(Objects, DerivedAttributesOnMonochrome) {
    // Switches to monochrome before the classes are set up. The order matters, because a standard
    // class that has been set up keeps its attributes when the adapter changes.
    start(true);
    win_start();
    win_cls red{};
    win_clsinit(&red);
    red.attr = 0x4F;
    const Attrs a = answers(&red);
    // Colour would give 0x49 here and 0x44 for the marking. On monochrome 0x4F stays as it is,
    // while 0x07 of the root class still brightens to 0x0F.
    EXPECT_EQ(a.hi, 0x4F);
    EXPECT_EQ(a.mark, 0x4F);
    EXPECT_EQ(answers(win_null()), (Attrs{0x00, 0x07, 0x0F, 0x70, 0x0F, 0x07}));
    win_stdinit();
    EXPECT_EQ(answers(win_std2()), (Attrs{0x07, 0x07, 0x0F, 0x70, 0x78, 0x07}));
    EXPECT_EQ(answers(win_std10()), (Attrs{0x07, 0x70, 0x78, 0x07, 0x78, 0x71}));
    EXPECT_EQ(win_std3()->bdrattr, 0x87);
    EXPECT_EQ(win_std9()->altattr, 0x70);
}

// A class that overrides only the client attribute.
std::int16_t blue_proc(win_msg* msg) {
    // The answer comes from the handler alone; the attr byte of the class is never consulted for
    // this code.
    if (msg->code == win_msg_attr) return 0x1E;
    return win_defproc(msg);
}

// Derivation has to send win_msg_attr to the window and not read the class byte. From the answer
// 0x1E follow 0x1F, 0x01 and 0x14; from the byte 0x70 the highlight would be 0x7F and the reverse
// 0x07.
TEST_F(Objects, DerivedAttributesAskTheWindowsOwnHandler) {
    win_cls blue{};
    win_clsinit(&blue);
    blue.proc = blue_proc;
    blue.attr = 0x70;  // not what the handler answers
    EXPECT_EQ(answers(&blue), (Attrs{0x00, 0x1E, 0x1F, 0x01, 0x1F, 0x14}));
}

// ---- fatal stops -----------------------------------------------------------------------

using ObjectsDeath = Win;

// EXPECT_EXIT runs each block in a child process, so the exit does not end the test run and leaves
// this process unchanged. The transcript is written out at exit, and Eq demands that the message
// is the whole output. The plain fixture is used because win_stdinit must not have run.
TEST_F(ObjectsDeath, AnUninitialisedClassStopsTheProgram) {
    EXPECT_EXIT(
        {
            plat_test_transcript_at_exit();
            win_std4();
        },
        testing::ExitedWithCode(1),
        testing::Eq("? Attempt to use uninitialized window class\n"));
    // The same stop, reached through the check itself with a class that was zeroed but never set
    // up.
    win_cls never{};
    EXPECT_EXIT(
        {
            plat_test_transcript_at_exit();
            win_clschk(&never);
        },
        testing::ExitedWithCode(1),
        testing::Eq("? Attempt to use uninitialized window class\n"));
}

// Needs the fixture without a root window: the first allocation after the counter is set has to be
// the one win_start makes for the root.
TEST_F(ObjectsDeath, NoMemoryForTheRootWindow) {
    EXPECT_EXIT(
        {
            plat_test_transcript_at_exit();
            plat_test_fail_alloc(1);
            win_start();
        },
        testing::ExitedWithCode(1), testing::Eq("? Error creating NULL window\n"));
}

// The stray window brings the count to 1 and the root to 2. The teardown takes the root away and
// finds 1 left, which is the fatal case. Matching the whole output with Eq is what proves that the
// message appears once.
TEST_F(ObjectsDeath, AWindowLeftAfterTheRootStopsTheProgramOnce) {
    // A window made while there was no root is not in the root's tree, so it
    // survives the teardown. The fatal stop runs the frame's shutdown again;
    // the teardown must not run a second time (the message would repeat).
    EXPECT_EXIT(
        {
            plat_test_transcript_at_exit();
            win_cls c{};
            win_clsinit(&c);
            win_obj* stray = nullptr;
            win_create(&stray, &c, 1, 2, 1, 2, nullptr, 0, nullptr);
            win_start();
            jmp_term();
        },
        testing::ExitedWithCode(1),
        testing::Eq("? Window count not zero after deleting NULL window\n"));
}

}  // namespace
