/*
 * Stores what the entry logic tells a form to show, so that tests can read it back from public
 * members. Texts, comments and panels keep the latest value per number, while focus moves and
 * opened pick lists are collected in order. Nothing is passed back to the session: a test plays
 * the user's part by calling the session itself.
 */
#pragma once
// A data form without a screen: remembers what the entry logic showed.

#include <map>
#include <string>
#include <vector>

#include "entry/form_view.h"

namespace quendra::entry::testing {

class FakeForm : public FormView {
 public:
  int focused = -1;
  std::vector<int> focusHistory;
  // Reading a missing number with [] gives "", so an empty result does not prove that the text was
  // ever set.
  std::map<int, std::string> texts;
  std::map<int, std::string> comments;
  std::map<int, std::string> panels;
  std::string recordBox;
  NavigationState navigation;
  bool deleteMark = false;
  std::string deleteCaption;
  std::string typePanel;
  bool readOnly = false;
  std::vector<int> pickLists;
  int beeps = 0;

  void focusField(int field) override {
    focused = field;
    focusHistory.push_back(field);
  }
  void setFieldText(int field, const std::string& text) override { texts[field] = text; }
  void setCommentLabel(int field, const std::string& text) override { comments[field] = text; }
  void setStatusPanel(int panel, const std::string& text) override { panels[panel] = text; }
  void setRecordBox(const std::string& text) override { recordBox = text; }
  void setNavigation(const NavigationState& state) override { navigation = state; }
  void setDeleteMark(bool marked, const std::string& caption) override {
    deleteMark = marked;
    deleteCaption = caption;
  }
  void setTypePanel(const std::string& text, int) override { typePanel = text; }
  void setReadOnly(bool on) override { readOnly = on; }
  void openPickList(int field) override { pickLists.push_back(field); }
  void beep() override { ++beeps; }
};

}  // namespace quendra::entry::testing
