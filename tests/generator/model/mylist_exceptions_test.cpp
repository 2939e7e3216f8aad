#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Exceptions.h"
#include "MyList.h"

namespace {

std::vector<int> Read(const MyList<int>& l) {
    std::vector<int> out;
    for (const MyList<int>* n = &l; n != nullptr; n = n->Next()) out.push_back(n->get(0));
    return out;
}

TEST(MyListTest, AddInsertsAfterHeadOrAtPosition) {
    MyList<int> l(1);
    l.add(4);
    l.add(5);
    EXPECT_EQ(l.get(0), 1);
    EXPECT_EQ(l.get(1), 5);
    EXPECT_EQ(l.get(2), 4);
    EXPECT_EQ(l.get(3), 0);
    l.add(9, 2);
    EXPECT_EQ(Read(l), (std::vector<int>{1, 5, 9, 4}));
    l.add(7, 10);
    EXPECT_EQ(Read(l), (std::vector<int>{1, 5, 9, 4, 7}));
    l.add(3, 0);
    EXPECT_EQ(Read(l), (std::vector<int>{1, 3, 5, 9, 4, 7}));
}

TEST(MyListTest, ReplaceEraseAndGetAtTheEdges) {
    MyList<int> l(1);
    l.add(3);
    l.add(2);  // 1 2 3
    EXPECT_EQ(l.replace(8, 10), 3);
    EXPECT_EQ(Read(l), (std::vector<int>{1, 2, 8}));
    EXPECT_EQ(l.replace(6, -1), 1);
    EXPECT_EQ(l.erase(5), 0);
    EXPECT_EQ(Read(l), (std::vector<int>{6, 2, 8}));
    EXPECT_EQ(l.erase(1), 2);
    EXPECT_EQ(Read(l), (std::vector<int>{6, 8}));
    EXPECT_EQ(l.erase(), 8);
    EXPECT_EQ(l.erase(), 0);
    EXPECT_EQ(l.get(), 0);
    EXPECT_EQ(l.get(-3), 6);
}

TEST(MyListTest, LongListsAreDestroyedWithoutRecursion) {
    auto* l = new MyList<int>(0);
    for (int i = 0; i < 1000000; ++i) l->add(i);
    delete l;
}

TEST(ExceptionsTest, MessagesAreKeptWholeAndCaughtByBase) {
    try {
        throw Out_of_range("MIN is greater then MAX!");
    } catch (Logic_error& e) {
        EXPECT_STREQ(e.what(), "MIN is greater then MAX!");
    }
    EXPECT_STREQ(Corrupted_file("").what(), "");
    // A long message (a file name in it, say) is not cut.
    std::string longText(300, 'x');
    EXPECT_EQ(std::string(Invalid_argument(longText.c_str()).what()), longText);
    EXPECT_EQ(std::string(Out_of_range(longText).what()), longText);
    Runtime_error copy(Runtime_error("r"));
    EXPECT_STREQ(copy.what(), "r");
}

}  // namespace
