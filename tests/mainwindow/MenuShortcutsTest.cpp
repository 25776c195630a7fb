// The menu items' shortcuts as the operator presses them: each shortcut the
// menus show, pressed with the focus in each field of the main window (the
// quantity box, the operation window's lines, lists, buttons and tabs),
// reaches its item. A text field must not keep Ctrl+E (end of line) or
// Ctrl+A (select all) for itself.

#include "MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

namespace {

class MenuShortcutsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(start());
        ASSERT_TRUE(operationWindow().SelectDevice(QStringLiteral("AM27C512")));
        gMainForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(gMainForm));
    }

    // The items of the menu bar's menus that show a shortcut.
    static std::vector<QAction*> ShortcutItems()
    {
        std::vector<QAction*> items;
        for (QAction* title : gMainForm->menuBar()->actions()) {
            for (QAction* item : title->menu()->actions()) {
                if (item->isVisible() && !item->shortcut().isEmpty())
                    items.push_back(item);
            }
        }
        return items;
    }

    // Every field of the main window the operator can put the focus in (a
    // frame that passes the focus on is none).
    static std::vector<QWidget*> Fields()
    {
        std::vector<QWidget*> fields;
        for (QWidget* w : gMainForm->findChildren<QWidget*>()) {
            if (w->window() != gMainForm || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            w->setFocus(Qt::OtherFocusReason);
            if (QApplication::focusWidget() == w)
                fields.push_back(w);
        }
        return fields;
    }
};

TEST_F(MenuShortcutsTest, EveryShortcutTheMenusShowWorksFromEveryField)
{
    const std::vector<QAction*> items = ShortcutItems();
    // The menus show these; a shortcut lost from a menu is caught here.
    QStringList shown;
    for (QAction* item : items)
        shown << item->shortcut().toString();
    EXPECT_EQ(shown.join(' ').toStdString(), "Ctrl+N Ctrl+O Ctrl+E Ctrl+D Ctrl+L Ctrl+S Ctrl+A F1");

    const std::vector<QWidget*> fields = Fields();
    // The fields the focus sits in after start-up and after a run.
    ASSERT_NE(std::find(fields.begin(), fields.end(), gMainForm->txtNumCopies), fields.end());
    ASSERT_NE(std::find(fields.begin(), fields.end(), operationWindow().txtDevice), fields.end());

    // Only whether the key reaches the item is asked here: the items'
    // commands (dialogs, files) are held back.
    for (QAction* item : items)
        QObject::disconnect(item, &QAction::triggered, gMainForm, nullptr);

    for (QWidget* field : fields) {
        for (QAction* item : items) {
            SCOPED_TRACE(field->metaObject()->className() + (" " + field->objectName() + ", ").toStdString()
                         + item->shortcut().toString().toStdString());
            field->setFocus(Qt::OtherFocusReason);
            QTest::qWait(1);
            ASSERT_EQ(QApplication::focusWidget(), field);
            const QKeyCombination key = item->shortcut()[0];
            QSignalSpy triggered(item, &QAction::triggered);
            QTest::keyClick(field, key.key(), key.keyboardModifiers());
            EXPECT_EQ(triggered.count(), 1);
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
    }
}

} // namespace
