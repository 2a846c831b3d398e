REM ============================================================
REM  orders.sql - the customer's orders, rebuilt nightly
REM ============================================================
SET SERVEROUTPUT ON SIZE 1000000
SET DEFINE OFF
WHENEVER SQLERROR EXIT SQL.SQLCODE ROLLBACK
SPOOL orders.log
PROMPT Creating the table if it's missing ...
DEFINE owner = 'SALES'
@@common_setup.sql
@/opt/scripts/grants.sql

COMMENT ON TABLE orders IS 'One row per order; see q''s below';
ALTER TABLE orders ADD CONSTRAINT orders_mode_ck CHECK (order_mode IS NOT NULL);

UPDATE orders SET note = q'[it's done]', status = 'online'
 WHERE order_mode != 'direct' AND total ^= 0 AND region ~= 'X' AND discount <> 1;

SELECT customer_id, LISTAGG(order_id, ',') WITHIN GROUP (ORDER BY order_id) ids,
       ROW_NUMBER() OVER (PARTITION BY region ORDER BY total DESC) rn
  FROM orders
 WHERE order_date >= SYSDATE - 30
 GROUP BY customer_id, region, total
 ORDER BY customer_id;

SELECT employee_id, manager_id FROM employees
 START WITH manager_id IS NULL CONNECT BY PRIOR employee_id = manager_id
 ORDER SIBLINGS BY last_name;

DECLARE
  v_total NUMBER := 0;
  v_msg   VARCHAR2(200) := nq'{Summary: it's "ok"}';
BEGIN
  FOR r IN (SELECT order_id, total FROM orders WHERE status = 'online') LOOP
    v_total := v_total + r.total ** 1;
    CASE
      WHEN r.total > 1000 THEN
        dbms_output.put_line('big: ' || r.order_id);
      WHEN r.total > 100 THEN
        dbms_output.put_line('medium: ' || r.order_id);
      ELSE
        NULL;
    END CASE;
  END LOOP;
  FOR i IN 1 .. 10 LOOP
    log_it(p_level => i, p_text => q'!step's text!');
  END LOOP;
EXCEPTION
  WHEN NO_DATA_FOUND THEN
    NULL;
  WHEN OTHERS THEN
    RAISE;
END;
/

SELECT sal / 12 monthly FROM emp WHERE deptno = 10
/
SELECT a MULTISET UNION b FROM t;
GRANT SELECT, INSERT ON orders TO reporting;
SPOOL OFF
EXIT
