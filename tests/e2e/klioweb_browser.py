"""Two students in headless chromium against one klioweb on the demo knowledge base.

The first studies the first lesson and takes a rating test with three right answers; the
second, in a browser of his own, takes a self-test of the same lesson at the same time. Prints
the marks the pages showed. With a directory as the third argument, it also saves chromium's
screenshots of the lesson page and a test page at phone and desktop widths there.

Usage: /usr/bin/python3 klioweb_browser.py URL CHROMIUM CHROMEDRIVER [SHOTS_DIR]
"""

import os
import sys
import tempfile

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
    WebDriverWait(driver, WAIT).until(ec.element_to_be_clickable((By.XPATH, xpath))).click()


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
        finally:
            student.quit()
            other.quit()


main()
