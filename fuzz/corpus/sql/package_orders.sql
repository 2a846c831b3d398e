CREATE OR REPLACE PACKAGE BODY order_pkg AS
  /* Totals by customer.
     Kept as written: the second line of this comment keeps its indent. */
  FUNCTION total_for(p_customer IN NUMBER) RETURN NUMBER IS
    v_total NUMBER;
  BEGIN
    SELECT SUM(total) INTO v_total FROM orders o WHERE o.customer_id = p_customer; -- one row
    RETURN NVL(v_total, 0);
  END total_for;

  PROCEDURE close_orders(p_before IN DATE) IS
    CURSOR c_old IS SELECT order_id FROM orders WHERE order_date < p_before;
  BEGIN
    FOR r IN c_old LOOP
      UPDATE orders
         SET status = 'closed' -- closing
           , note = q'<closed's note>'
       WHERE order_id = r.order_id;
    END LOOP;
    INSERT INTO order_log (logged, text)
    -- what was done
    VALUES (SYSDATE, 'closed before ' || TO_CHAR(p_before, 'YYYY-MM-DD'));
  END close_orders;
END order_pkg;
/
