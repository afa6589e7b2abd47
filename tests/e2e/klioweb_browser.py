"""Two students in headless chromium against one klioweb on the demo knowledge base.

The first studies the first lesson and takes a rating test with three right answers; the
second, in a browser of his own, takes a self-test of the same lesson at the same time. Then a
teacher signs in with the developer password (KLIO_TEACHER_PASSWORD), opens group 10Б's table
and chart, downloads the CSV with the browser's session and signs out. Prints the marks the
pages showed. With a directory as the third argument, it also saves chromium's
screenshots of the lesson page and a test page at phone and desktop widths there.

Usage: /usr/bin/python3 klioweb_browser.py URL CHROMIUM CHROMEDRIVER [SHOTS_DIR]
"""

import os
import sys
import tempfile
import urllib.parse
import urllib.request
import xml.etree.ElementTree as ET

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as ec
from selenium.webdriver.support.ui import WebDriverWait

URL, CHROMIUM, DRIVER = sys.argv[1], sys.argv[2], sys.argv[3]
SHOTS = sys.argv[4] if len(sys.argv) > 4 else ""
WAIT = 20

ANSWERS = {
    "Сколько будет 8 + 7?": "15",
    "Найдите разность: 23 - 9.": "14",
    "Как называется результат сложения?": "Сумма",
    "Сколько будет 36 + 47?": "83",
}


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                 "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync",
                 "--window-size=1280,900", "--user-data-dir=" + profile):
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    driver.set_page_load_timeout(WAIT)
    driver.set_script_timeout(WAIT)
    return driver


def wait_text(driver, text):
    WebDriverWait(driver, WAIT).until(ec.text_to_be_present_in_element((By.TAG_NAME, "main"), text))


def click_link(driver, text):
    WebDriverWait(driver, WAIT).until(ec.element_to_be_clickable((By.LINK_TEXT, text))).click()


def click_button(driver, text):
    xpath = "//button[normalize-space()='%s']" % text
    button = WebDriverWait(driver, WAIT).until(ec.element_to_be_clickable((By.XPATH, xpath)))
    button.click()
    return button


def leave_by(driver, text):
    """Clicks a button and waits until the page it was on has gone. A click can return
    before the form's request has been answered; a navigation started then would race it."""
    WebDriverWait(driver, WAIT).until(ec.staleness_of(click_button(driver, text)))


def shoot(driver, name):
    if not SHOTS:
        return
    for label, width, height in (("phone", 390, 844), ("desktop", 1280, 900)):
        driver.set_window_size(width, height)
        # The whole page, as tall as it is, at the width asked for.
        full = driver.execute_script("return document.documentElement.scrollHeight")
        driver.set_window_size(width, max(height, full + 100))
        driver.save_screenshot(os.path.join(SHOTS, "%s-%s.png" % (name, label)))
    driver.set_window_size(1280, 900)


def open_lesson(driver):
    driver.get(URL)
    click_link(driver, "Текущая база знаний")
    click_link(driver, "Математика")
    click_link(driver, "Арифметика")
    click_link(driver, "Сложение и вычитание")
    wait_text(driver, "Сложение - это действие, которое по двум числам находит")


def answer_test(driver, number):
    wait_text(driver, "Тест %d из 3" % number)
    task = driver.find_element(By.CSS_SELECTOR, "pre.text").text
    answer = next((a for t, a in ANSWERS.items() if task.startswith(t)), None)
    if answer is None:
        raise AssertionError("an unknown task: %r" % task)
    box = driver.find_element(By.ID, "answer")
    box.send_keys(answer)
    click_button(driver, "OK")
    wait_text(driver, "Ваш ответ верен! Тест зачтен")
    click_button(driver, "Дальше")


def fetch(driver, path):
    """The bytes of `path` as the signed-in browser gets them: its cookies, no cache."""
    cookies = "; ".join("%s=%s" % (c["name"], c["value"]) for c in driver.get_cookies())
    request = urllib.request.Request(URL.rstrip("/") + path, headers={"Cookie": cookies})
    with urllib.request.urlopen(request, timeout=WAIT) as answer:
        return answer.headers.get("Content-Type", ""), answer.read()


def teacher_visits(driver):
    driver.get(URL)
    click_link(driver, "Учителю")
    password = WebDriverWait(driver, WAIT).until(ec.presence_of_element_located((By.ID, "password")))
    password.send_keys(os.environ["KLIO_TEACHER_PASSWORD"])
    click_button(driver, "Войти")
    wait_text(driver, "10Б")
    click_link(driver, "10Б")
    wait_text(driver, "Средний балл")
    group_url = driver.current_url
    query = group_url[group_url.index("?"):]
    row = driver.find_element(By.XPATH, "//tbody/tr[th='Попов Андрей']")
    if "5" not in [cell.text for cell in row.find_elements(By.TAG_NAME, "td")]:
        raise AssertionError("the table has no 5 for Попов Андрей: %r" % row.text)
    # The chart is drawn by the browser: it loaded and has a size.
    WebDriverWait(driver, WAIT).until(lambda d: d.execute_script(
        "const i = document.querySelector('img.chart'); return i.complete && i.naturalWidth > 0"))
    shoot(driver, "teacher-group")

    kind, svg = fetch(driver, "/teacher/chart.svg" + query)
    root = ET.fromstring(svg)
    lessons = [g for g in root.iter("{http://www.w3.org/2000/svg}g") if g.get("class") == "lesson"]
    if not kind.startswith("image/svg+xml") or not lessons:
        raise AssertionError("the chart: %s, %d lesson groups" % (kind, len(lessons)))
    kind, csv = fetch(driver, "/teacher/marks.csv" + query)
    text = csv.decode("utf-8")
    if not kind.startswith("text/csv") or not text.startswith("\ufeffГруппа,Студент,") \
            or "10Б,Попов Андрей,5" not in text:
        raise AssertionError("the download: %s %r" % (kind, text[:200]))
    print("teacher: %d lessons charted, %d CSV rows" % (len(lessons), text.count("\r\n")))

    leave_by(driver, "Выйти")
    WebDriverWait(driver, WAIT).until(lambda d: urllib.parse.urlsplit(d.current_url).path == "/")
    driver.get(group_url)
    wait_text(driver, "Эта страница открыта только учителю")


def main():
    with tempfile.TemporaryDirectory() as first_profile, \
            tempfile.TemporaryDirectory() as second_profile:
        student = browser(first_profile)
        other = browser(second_profile)
        try:
            # The student studies the lesson, then starts a rating test as Попов Андрей.
            open_lesson(student)
            shoot(student, "lesson")
            click_button(student, "Рейтинг")
            wait_text(student, "выберите группу")
            click_button(student, "10Б")
            click_button(student, "Попов Андрей")
            wait_text(student, "Нажмите Yes для тестирования на 5,иначе - No")
            click_button(student, "No")

            # Meanwhile a second student starts a self-test of the same lesson.
            open_lesson(other)
            click_button(other, "Самотест")
            wait_text(other, "Нажмите Yes для тестирования на 5,иначе - No")
            click_button(other, "No")

            for number in (1, 2, 3):
                if number == 1:
                    wait_text(student, "Тест 1 из 3")
                    shoot(student, "test")
                answer_test(student, number)
                answer_test(other, number)
            wait_text(student, "Ваша оценка - 5")
            wait_text(other, "Ваша оценка - ")
            print("rating:", student.find_element(By.CSS_SELECTOR, "p.mark").text)
            print("self-test:", other.find_element(By.CSS_SELECTOR, "p.mark").text)
            teacher_visits(other)
        finally:
            student.quit()
            other.quit()


main()
