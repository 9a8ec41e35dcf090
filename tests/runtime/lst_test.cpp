// The circular list with a counting head.
#include <gtest/gtest.h>

#include <vector>

#include "lst.h"
#include "plat_test.h"

namespace {

struct Item {
    lst_node link;  // first, so that a node pointer is the item pointer
    int id;
};

class Lst : public ::testing::Test {
protected:
    void SetUp() override {
        plat_test_reset();
        lst_init(&head);
        for (int i = 0; i < 5; ++i) items[i].id = i;
    }

    // The ids walking forward with lst_next and backward with lst_prev; both
    // must agree, and the raw links must close the circle through the head.
    std::vector<int> ids() {
        std::vector<int> fwd;
        for (lst_node* n = lst_first(&head); n != nullptr; n = lst_next(&head, n))
            fwd.push_back(reinterpret_cast<Item*>(n)->id);
        std::vector<int> back;
        for (lst_node* n = lst_last(&head); n != nullptr; n = lst_prev(&head, n))
            back.insert(back.begin(), reinterpret_cast<Item*>(n)->id);
        EXPECT_EQ(fwd, back);
        EXPECT_EQ(lst_count(&head), static_cast<std::int32_t>(fwd.size()));
        lst_node* n = head.next;
        std::size_t steps = 0;
        while (n != &head && steps <= fwd.size()) {
            EXPECT_EQ(n->next->prev, n);
            n = n->next;
            ++steps;
        }
        EXPECT_EQ(steps, fwd.size());
        return fwd;
    }

    lst_head head{};
    Item items[5]{};
};

TEST_F(Lst, EmptyHead) {
    EXPECT_EQ(head.next, &head);
    EXPECT_EQ(head.prev, &head);
    EXPECT_EQ(lst_empty(&head), 1);
    EXPECT_EQ(lst_count(&head), 0);
    EXPECT_EQ(lst_first(&head), nullptr);
    EXPECT_EQ(lst_last(&head), nullptr);
}

TEST_F(Lst, AppendKeepsOrder) {
    for (int i = 0; i < 3; ++i) lst_append(&head, &items[i].link);
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(lst_empty(&head), 0);
    EXPECT_EQ(lst_first(&head), &items[0].link);
    EXPECT_EQ(lst_last(&head), &items[2].link);
    EXPECT_EQ(lst_next(&head, &items[2].link), nullptr);  // after the last
    EXPECT_EQ(lst_prev(&head, &items[0].link), nullptr);  // before the first
    EXPECT_EQ(lst_next(&head, &items[0].link), &items[1].link);
    EXPECT_EQ(lst_prev(&head, &items[2].link), &items[1].link);
    EXPECT_EQ(items[0].link.prev, &head);
    EXPECT_EQ(items[2].link.next, &head);
}

TEST_F(Lst, InsertBeforeAPosition) {
    lst_append(&head, &items[0].link);
    lst_insert(&head, &head, &items[2].link);           // the head as position appends
    lst_insert(&head, &items[2].link, &items[1].link);  // in the middle
    lst_insert(&head, &items[0].link, &items[3].link);  // before the first
    EXPECT_EQ(ids(), (std::vector<int>{3, 0, 1, 2}));
    lst_head empty;
    lst_init(&empty);
    lst_insert(&empty, &empty, &items[4].link);
    EXPECT_EQ(lst_first(&empty), &items[4].link);
    EXPECT_EQ(lst_last(&empty), &items[4].link);
    EXPECT_EQ(lst_count(&empty), 1);
}

TEST_F(Lst, RemoveMiddleFirstLast) {
    for (int i = 0; i < 5; ++i) lst_append(&head, &items[i].link);
    lst_remove(&head, &items[2].link);
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 3, 4}));
    // The removed node keeps its own links.
    EXPECT_EQ(items[2].link.prev, &items[1].link);
    EXPECT_EQ(items[2].link.next, &items[3].link);
    lst_remove(&head, &items[0].link);
    EXPECT_EQ(ids(), (std::vector<int>{1, 3, 4}));
    lst_remove(&head, &items[4].link);
    EXPECT_EQ(ids(), (std::vector<int>{1, 3}));
    lst_remove(&head, &items[1].link);
    lst_remove(&head, &items[3].link);
    EXPECT_EQ(ids(), std::vector<int>{});
    EXPECT_EQ(head.next, &head);
    EXPECT_EQ(head.prev, &head);
    EXPECT_EQ(lst_empty(&head), 1);
    // A removed node can go on again.
    lst_append(&head, &items[2].link);
    EXPECT_EQ(ids(), (std::vector<int>{2}));
}

TEST_F(Lst, EmptinessIsTheCountAlone) {
    lst_append(&head, &items[0].link);
    head.count = 0;  // links say one member, the count says none
    EXPECT_EQ(lst_empty(&head), 1);
    EXPECT_EQ(lst_first(&head), nullptr);
    EXPECT_EQ(lst_last(&head), nullptr);
    head.count = -1;
    EXPECT_EQ(lst_empty(&head), 1);
    EXPECT_EQ(lst_count(&head), -1);  // sign-extended
    head.count = INT16_MAX;
    EXPECT_EQ(lst_count(&head), 32767);
}

}  // namespace
